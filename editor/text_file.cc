#include "editor/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/cp437.h"
#include "platform/files.h"

namespace dov::kwil {

namespace {

constexpr std::uint8_t carriage_return = 13;
constexpr std::uint8_t line_feed = 10;
// Room for the longest UTF-8 character carried from one piece to the next
// and more, whatever the text limit.
constexpr std::size_t smallest_read_area = 16;

// The DOS error number that stands for a failed call's errno.
int dos_error(int err) {
  switch (err) {
    case 0: return 0;
    case ENOENT: return 2;   // file not found
    case ENOTDIR: return 3;  // path not found
    case EMFILE:
    case ENFILE: return 4;   // too many open files
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
    case EBUSY:
    case ETXTBSY: return 5;  // access denied
    case ENOMEM: return 8;   // insufficient memory
    case EXDEV: return 17;   // not the same device
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return 29;  // write fault
    default: return 31;      // general failure
  }
}

// The error box of a failed call: its DOS number and the system's reason.
void report(library& lib, std::uint16_t number, int err, int severity, std::vector<message_arg> args) {
  lib.error_report(number, dos_error(err), severity, std::move(args), err);
}

// Closes a file, reporting a failure with the given severity.
bool close_reported(library& lib, std::FILE* f, const std::string& name, int severity) {
  if (std::fclose(f) == 0) return true;
  report(lib, msg::cannot_close, errno, severity, {name});
  return false;
}

}  // namespace

std::string_view text_buffer::text() const {
  if (!bytes || size == 0) return {};
  const void* nul = std::memchr(bytes.get(), 0, size);
  const std::size_t n = nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - bytes.get()) : size;
  return std::string_view(reinterpret_cast<const char*>(bytes.get()), n);
}

text_buffer make_text_buffer(library& lib, std::size_t size) {
  text_buffer t;
  t.bytes = lib.allocate(size);
  t.size = t.bytes ? size : 0;
  return t;
}

bool is_kept(std::uint8_t c) {
  return (c >= 0x20 && c <= 0x7E) || c == 0x01 || (c >= 0x80 && c <= 0x9A) ||
         (c >= 0xA0 && c <= 0xA5);
}

std::size_t append_loaded_text(std::string& out, std::string_view disk, bool final, bool& ended) {
  std::size_t i = 0;
  while (i < disk.size()) {
    const auto c = static_cast<std::uint8_t>(disk[i]);
    if (c == 0) {
      ended = true;
      return i;
    }
    // A line feed is a line end whether a carriage return stands before it
    // (DOS) or not (Unix); a carriage return alone is dropped.
    if (c == line_feed) {
      out += static_cast<char>(line_feed);
      ++i;
      continue;
    }
    // A UTF-8 letter that code page 437 has becomes that letter. No kept
    // byte starts a UTF-8 sequence, so a code page 437 text loses nothing.
    if (c >= 0x80) {
      const cp437::utf8_char u = cp437::decode_utf8(disk.substr(i));
      if (u.what == cp437::utf8_char::result::incomplete && !final) return i;
      if (u.what == cp437::utf8_char::result::character) {
        if (const auto byte = cp437::byte_of(u.codepoint); byte && *byte >= 0x80 && is_kept(*byte))
          out += static_cast<char>(*byte);
        i += u.length;
        continue;
      }
    }
    if (is_kept(c)) out += static_cast<char>(c);
    ++i;
  }
  return i;
}

std::string clean_loaded_text(std::string_view disk) {
  std::string out;
  out.reserve(disk.size());
  bool ended = false;
  append_loaded_text(out, disk, true, ended);
  return out;
}

std::size_t write_disk_form(std::string_view text, std::uint8_t* out) {
  std::size_t n = 0;
  for (char ch : text) {
    const auto c = static_cast<std::uint8_t>(ch);
    if (c == 0) break;
    if (c == line_feed) {
      out[n++] = carriage_return;
      out[n++] = line_feed;
    } else if (is_kept(c)) {
      out[n++] = c;
    }
  }
  return n;
}

std::string disk_form(std::string_view text) {
  std::string out(text.size() * 2, '\0');
  out.resize(write_disk_form(text, reinterpret_cast<std::uint8_t*>(out.data())));
  return out;
}

std::string temporary_stem(const std::string& target) {
  // Hidden, so no pattern of the mail programs takes a leftover of a
  // killed save for a reply; cut so that the name stays within 255 bytes.
  constexpr std::size_t longest_name_kept = 200;
  const std::string name = files::name_part(target);
  return "." + name.substr(0, longest_name_kept) + ".kwil-";
}

int load_text(library& lib, const settings& set, std::string& name, text_buffer& text,
              const name_prompt& ask_name) {
  if (ask_name) {
    name.clear();
    if (!ask_name(name)) return -1;
  }
  // A device, pipe or socket is no text: opening one could wait for ever
  // (a pipe without a writer, a terminal), and it could not be saved.
  if (files::kind_of(name) == files::entry_kind::special) {
    report(lib, msg::cannot_read, EACCES, severity_failure, {name, 0L});
    return -1;
  }
  // A directory is no file to edit, as on DOS.
  const bool directory = files::is_directory(name);
  errno = 0;
  std::FILE* f = directory ? nullptr : files::open_read(name);
  if (!f && !directory && files::exists(name)) {
    // There but not readable (no permission, say): saying it does not
    // exist would invite the user to write a new text over it.
    report(lib, msg::cannot_read, errno ? errno : EACCES, severity_failure, {name, 0L});
    return -1;
  }
  if (!f) {
    message m;
    m.text = "File '%s' does not exist...";
    m.args = {name};
    const int window = lib.open_message_window(-1, -1, m);
    lib.wait_seconds(set.message_pause);
    lib.close_message_window(window);
    return -1;
  }
  const std::size_t limit = text.size;
  // The file is read in pieces of the work area and cleaned as it comes,
  // so the limit holds for the text (a line end is one character of it,
  // two bytes of a DOS file) and any file of a text that fits loads.
  const std::size_t area = std::max<std::size_t>(limit, smallest_read_area);
  block work = lib.allocate(area);
  if (!work) {
    lib.error_report(msg::no_memory, 0, severity_failure, {static_cast<long>(area)});
    std::fclose(f);
    return -1;
  }
  std::string clean;
  std::size_t carried = 0;  // the start of a UTF-8 character cut by the last piece
  for (bool ended = false; !ended;) {
    const std::size_t got = std::fread(work.get() + carried, 1, area - carried, f);
    if (std::ferror(f)) {
      report(lib, msg::cannot_read, errno, severity_failure, {name, 0L});
      work.reset();
      close_reported(lib, f, name, severity_close);
      return -1;
    }
    const bool final = got < area - carried;
    const std::string_view bytes(reinterpret_cast<const char*>(work.get()), carried + got);
    const std::size_t used = append_loaded_text(clean, bytes, final, ended);
    if (clean.size() >= limit) {
      lib.message_box(message{msg::text_too_long, {}, {}});
      work.reset();
      std::fclose(f);
      return -1;
    }
    ended = ended || final;
    carried = bytes.size() - used;
    std::memmove(work.get(), work.get() + used, carried);
  }
  std::memset(text.bytes.get(), 0, limit);
  std::memcpy(text.bytes.get(), clean.data(), clean.size());
  work.reset();
  close_reported(lib, f, name, severity_close);
  return 0;
}

int save_text(library& lib, const std::string& name, std::string_view text) {
  // Through a symbolic link to the file it names, which is replaced; the
  // link stays.
  const std::optional<std::string> destination = files::link_destination(name);
  if (!destination) {
    report(lib, msg::cannot_create, errno, severity_failure, {name});
    return -1;
  }
  const std::string& target = *destination;
  // A directory, device, pipe or socket is never replaced by a file.
  const files::entry_kind kind = files::kind_of(target);
  if (kind == files::entry_kind::special || kind == files::entry_kind::directory) {
    report(lib, msg::cannot_create, EACCES, severity_failure, {name});
    return -1;
  }
  std::string temp;
  std::FILE* f = files::create_unique(files::directory_part(target), temporary_stem(target), target, temp);
  if (!f) {
    report(lib, msg::cannot_create, errno, severity_failure, {name});
    return -1;
  }
  const auto fail = [&temp] {
    files::remove(temp);
    return -1;
  };
  text = text.substr(0, text.find('\0'));
  // Every line feed may become two bytes.
  const std::size_t area_size = text.size() * 2 + 1;
  block area = lib.allocate(area_size);
  if (!area) {
    lib.error_report(msg::no_memory, 0, severity_failure, {static_cast<long>(area_size)});
    std::fclose(f);
    return fail();
  }
  const std::size_t length = write_disk_form(text, area.get());
  errno = 0;
  const std::size_t written = std::fwrite(area.get(), 1, length, f);
  const int write_error = errno;
  area.reset();
  if (written < length) {
    report(lib, msg::short_write, write_error, severity_failure,
                     {static_cast<long>(written), name, static_cast<long>(length)});
    close_reported(lib, f, name, severity_close);
    return fail();
  }
  if (!close_reported(lib, f, name, severity_failure)) return fail();
  // The new text is on the disk before it takes the old one's place, so a
  // crash right after the rename cannot leave an empty file there.
  if (!files::sync_file(temp)) {
    report(lib, msg::cannot_close, errno, severity_failure, {name});
    return fail();
  }
  // The temporary file takes the place of the target (found without regard
  // to letter case) in one step: there is always either the old or the new
  // text on disk.
  if (!files::rename(temp, target)) {
    report(lib, msg::cannot_rename, errno, severity_failure, {temp, name});
    return fail();
  }
  return 0;
}

}  // namespace dov::kwil
