#include "editor/text_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/files.h"

namespace dov::kwil {

namespace {

constexpr std::uint8_t carriage_return = 13;
constexpr std::uint8_t line_feed = 10;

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

// Closes a file, reporting a failure with the given severity.
bool close_reported(library& lib, std::FILE* f, const std::string& name, int severity) {
  if (std::fclose(f) == 0) return true;
  lib.error_report(msg::cannot_close, dos_error(errno), severity, {name});
  return false;
}

}  // namespace

std::string_view text_buffer::text() const {
  if (!bytes || size == 0) return {};
  const void* nul = std::memchr(bytes.get(), 0, size);
  const std::size_t n = nul ? static_cast<const std::uint8_t*>(nul) - bytes.get() : size;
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

std::string clean_loaded_text(std::string_view disk) {
  std::string out;
  out.reserve(disk.size());
  for (std::size_t i = 0; i < disk.size(); ++i) {
    const auto c = static_cast<std::uint8_t>(disk[i]);
    if (c == 0) break;
    if (c == carriage_return && i + 1 < disk.size() &&
        static_cast<std::uint8_t>(disk[i + 1]) == line_feed) {
      out += static_cast<char>(line_feed);
      ++i;
    } else if (is_kept(c)) {
      out += static_cast<char>(c);
    }
  }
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
  const std::string name = target.substr(files::directory_part(target).size());
  return "." + name.substr(0, longest_name_kept) + ".kwil-";
}

int load_text(library& lib, const settings& set, std::string& name, text_buffer& text,
              const name_prompt& ask_name) {
  if (ask_name) {
    name.clear();
    if (!ask_name(name)) return -1;
  }
  // A directory is no file to edit, as on DOS.
  const bool directory = files::is_directory(name);
  errno = 0;
  std::FILE* f = directory ? nullptr : files::open_read(name);
  if (!f && !directory && files::exists(name)) {
    // There but not readable (no permission, say): saying it does not
    // exist would invite the user to write a new text over it.
    lib.error_report(msg::cannot_read, dos_error(errno ? errno : EACCES), severity_failure, {name, 0L});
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
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  std::rewind(f);
  if (size >= 0 && static_cast<unsigned long>(size) >= limit) {
    lib.message_box(message{msg::text_too_long, {}, {}});
    std::fclose(f);
    return -1;
  }
  block work = lib.allocate(limit);
  if (!work) {
    lib.error_report(msg::no_memory, 0, severity_failure, {static_cast<long>(limit)});
    std::fclose(f);
    return -1;
  }
  // At most limit - 1 bytes, so the NUL after them always fits, also
  // when the file grew after its size was taken.
  const std::size_t got = limit > 0 ? std::fread(work.get(), 1, limit - 1, f) : 0;
  if (std::ferror(f)) {
    lib.error_report(msg::cannot_read, dos_error(errno), severity_failure, {name, 0L});
    work.reset();
    close_reported(lib, f, name, severity_close);
    return -1;
  }
  const std::string clean =
      clean_loaded_text(std::string_view(reinterpret_cast<const char*>(work.get()), got));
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
    lib.error_report(msg::cannot_create, dos_error(errno), severity_failure, {name});
    return -1;
  }
  const std::string& target = *destination;
  // A directory, device, pipe or socket is never replaced by a file.
  const files::entry_kind kind = files::kind_of(target);
  if (kind == files::entry_kind::special || kind == files::entry_kind::directory) {
    lib.error_report(msg::cannot_create, dos_error(EACCES), severity_failure, {name});
    return -1;
  }
  std::string temp;
  std::FILE* f = files::create_unique(files::directory_part(target), temporary_stem(target), target, temp);
  if (!f) {
    lib.error_report(msg::cannot_create, dos_error(errno), severity_failure, {name});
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
    lib.error_report(msg::short_write, dos_error(write_error), severity_failure,
                     {static_cast<long>(written), name, static_cast<long>(length)});
    close_reported(lib, f, name, severity_close);
    return fail();
  }
  if (!close_reported(lib, f, name, severity_failure)) return fail();
  // The new text is on the disk before it takes the old one's place, so a
  // crash right after the rename cannot leave an empty file there.
  if (!files::sync_file(temp)) {
    lib.error_report(msg::cannot_close, dos_error(errno), severity_failure, {name});
    return fail();
  }
  // The temporary file takes the place of the target (found without regard
  // to letter case) in one step: there is always either the old or the new
  // text on disk.
  if (!files::rename(temp, target)) {
    lib.error_report(msg::cannot_rename, dos_error(errno), severity_failure, {temp, name});
    return fail();
  }
  return 0;
}

}  // namespace dov::kwil
