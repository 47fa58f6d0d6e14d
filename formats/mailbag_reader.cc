/*
 * Reads mailbags and the index, area and user files that go with them, keeping what it can of
 * damaged input. An entry passes through line_walker, which cuts lines, then walk_head, which
 * sorts out the four head lines, then head_of, which cuts the columns; parse_entry adds the body
 * and notes the first damage found. mailbag_file must be opened with the index entries before
 * reading, because an entry's length is worked out from the other entries' offsets. text_finder
 * searches text without regard to ASCII letter case.
 */
#include "formats/mailbag_reader.h"

#include <algorithm>

#include "common/fatal_error.h"
#include "formats/user_record.h"
#include "platform/file_bytes.h"
#include "platform/files.h"

namespace dov::formats {
namespace {

constexpr std::string_view end_line = mailbag::entry_end;
constexpr std::size_t field_column = 11;  // after "      To:  " and its kin
constexpr std::size_t field_width = mailbag::name_field_length;
constexpr std::size_t value_column = 50;  // message number, date, status, group
// In the order walk_head expects them. Each label is 11 characters long, which is what
// field_column counts on.
constexpr std::string_view head_labels[4] = {"      To:  ", "    From:  ", " Subject:  ", "Received:  "};
// One blank after the colon and none in front, unlike the head's own Subject label.
constexpr std::string_view subject_line = "Subject: ";
constexpr std::size_t maker_column = mailbag::header_prefix_length;  // after "=   "

std::string_view trimmed_right(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

std::string_view trimmed(std::string_view s) {
  s = trimmed_right(s);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

// Lines of `bytes`, CR dropped, LF ending them; the last one may have no
// line end. `stop` says when to go no further.
class line_walker {
 public:
  explicit line_walker(std::string_view bytes) : rest_(bytes) {}
  // Returns false only when nothing is left, and then leaves both outputs as they were. For
  // "a\r\nb" it gives "a" with ended true, then "b" with ended false.
  bool next(std::string_view& line, bool& ended) {
    if (rest_.empty()) return false;
    const std::size_t lf = rest_.find('\n');
    ended = lf != std::string_view::npos;
    // An empty line still points into the bytes, so its data() is not null; parse_entry relies on
    // this to tell an empty body line from no line.
    line = ended ? rest_.substr(0, lf) : rest_;
    rest_.remove_prefix(ended ? lf + 1 : rest_.size());
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  }

 private:
  std::string_view rest_;
};

std::string_view field_of(std::string_view line) {
  if (line.size() <= field_column) return {};
  return trimmed_right(line.substr(field_column, field_width));
}

std::string_view value_of(std::string_view line) {
  if (line.size() <= value_column) return {};
  return trimmed_right(line.substr(value_column));
}

// The head fields from the four lines, each "" when missing.
entry_head head_of(const std::array<std::string_view, 4>& lines) {
  entry_head h;
  h.to = field_of(lines[0]);
  h.from = field_of(lines[1]);
  h.date = value_of(lines[1]);
  h.subject = field_of(lines[2]);
  h.status = value_of(lines[2]);
  // The width is 50 - 11 - 8 = 31, which stops at column 42, where the eight characters of "Group:
  // " begin.
  h.received = trimmed(lines[3].size() > field_column ? lines[3].substr(field_column, value_column - field_column - 8)
                                                      : std::string_view{});
  h.group = value_of(lines[3]);
  return h;
}

// A body that opens with "Subject: " and the head's subject (cut to its
// field) carries the whole subject.
void take_full_subject(entry_head& h, std::string_view first_body_line) {
  if (!first_body_line.starts_with(subject_line)) return;
  const std::string_view full = trimmed(first_body_line.substr(subject_line.size()));
  // The head's subject must be a beginning of the longer one, so a quoted, unrelated subject is
  // not taken. An empty head subject matches any, which fills in a lost Subject line.
  if (full.size() > h.subject.size() && full.starts_with(h.subject)) h.subject = full;
}

struct head_walk {
  std::array<std::string_view, 4> lines{};
  bool missing = false;
  std::string_view first_body;  // the line after the head, when at hand
  bool at_end = false;          // the end line came within the head
};

// Walks the head: the four labelled lines in their order, then the empty
// fifth. A line that is not the expected one counts as missing and is
// tried as the next one, so a lost line costs only its own fields.
head_walk walk_head(line_walker& w) {
  head_walk hw;
  std::string_view line;
  bool ended = false;
  std::size_t want = 0;
  // While `pending` is true, `line` holds a line already read but not yet placed.
  bool pending = w.next(line, ended);
  while (pending && want < 4) {
    // Tested before the labels; otherwise the end line would be passed over as an unknown line and
    // the body would start with it.
    if (line == end_line) {
      hw.at_end = true;
      hw.missing = true;
      return hw;
    }
    // With From lost, the Subject line fails against label 1, moves `want` to 2 and is stored
    // there. `want` never goes back, so a head line that comes too late starts the body.
    while (want < 4 && !line.starts_with(head_labels[want])) {
      ++want;
      hw.missing = true;
    }
    if (want == 4) break;  // not a head line at all: the body begins here
    hw.lines[want++] = line;
    pending = w.next(line, ended);
  }
  // Covers bytes that ran out before the fourth label.
  if (want < 4) hw.missing = true;
  if (!pending) return hw;
  // The empty fifth line; a non-empty one is body already.
  if (!line.empty()) {
    hw.first_body = line;
    return hw;
  }
  // The empty separator is dropped, and the line after it is the first of the body.
  if (w.next(line, ended)) hw.first_body = line;
  return hw;
}

}  // namespace

std::vector<index_entry> parse_index(std::string_view bytes) {
  std::vector<index_entry> out;
  out.reserve(bytes.size() / index_layout::size);
  // A tail shorter than a record is ignored: 25 bytes give two 12-byte entries. Each slice is
  // exactly one record, so the result can be dereferenced at once.
  for (std::size_t at = 0; at + index_layout::size <= bytes.size(); at += index_layout::size)
    out.push_back(*mailbag::decode_index(bytes.substr(at, index_layout::size)));
  return out;
}

void set_read_bit(std::string& index_bytes, std::size_t record, bool read) {
  // Counts whole records only, so a number past the end or in a partial tail changes nothing.
  if (record >= index_bytes.size() / index_layout::size) return;
  // The flags word's high byte holds the read bit; its low byte is left alone.
  char& high = index_bytes[record * index_layout::size + index_layout::flags_offset + 1];
  constexpr char bit = static_cast<char>(index_layout::already_read >> 8);
  high = static_cast<char>(read ? (high | bit) : (high & ~bit));
}

std::optional<bag_header> parse_bag_header(std::string_view bytes) {
  line_walker w(bytes);
  std::string_view line;
  bool ended = false;
  // After the loop, `line` holds the third line, the only one looked at.
  for (int i = 0; i < 3; ++i)
    if (!w.next(line, ended)) return std::nullopt;
  // substr throws when it starts past the end, so a shorter line has to leave here.
  if (line.size() < maker_column) return std::nullopt;
  const std::string_view tail = line.substr(maker_column);
  bag_header h;
  if (tail.starts_with(mailbag::header_tag)) {
    h.maker = bag_maker::qwk2kyr;
  } else if (tail.starts_with(mailbag::fido_header_tag)) {
    h.maker = bag_maker::pkt2kyr;
  } else {
    return std::nullopt;
  }
  // "=   QWK2KYR * ID * name   ="
  std::vector<std::string_view> fields;
  std::size_t from = 0;
  for (std::size_t star; (star = line.find('*', from)) != std::string_view::npos; from = star + 1)
    fields.push_back(line.substr(from, star - from));
  // The rest after the last star is a field too, so the list is never empty and fields[0] is the
  // part with the maker's tag.
  fields.push_back(line.substr(from));
  if (fields.size() > 1) h.board_id = trimmed(fields[1]);
  if (fields.size() > 2) {
    std::string_view name = trimmed(fields[2]);
    // Takes off the frame's closing sign and the padding before it: "My Board   =" becomes "My
    // Board".
    if (name.ends_with('=')) name = trimmed(name.substr(0, name.size() - 1));
    h.board_name = name;
  }
  return h;
}

std::optional<bag_maker> maker_of_mailbag(const std::string& path) {
  // The header's lines, with room for a long one.
  constexpr std::size_t header_bytes = mailbag::header_line_count * mailbag::header_read_limit;
  const files::file_read head = files::read_file_bytes(files::resolve(path), header_bytes);
  if (head.status != files::read_status::ok) return std::nullopt;
  const auto h = parse_bag_header(head.bytes);
  return h ? std::optional<bag_maker>(h->maker) : std::nullopt;
}

void refuse_mailbag_made_by(const std::string& name, bag_maker maker, std::string_view hint) {
  // A file that can't be read or has no known header yields no maker, which equals none, so it is
  // let through here.
  if (maker_of_mailbag(name) == maker) fatal_error(error::no_node_line, detail_with_hint(files::resolve(name), name, hint));
}

std::string_view damage_text(damage d) {
  switch (d) {
    case damage::none: return "";
    case damage::offset_past_end: return "index points past the mailbag's end";
    case damage::head_line_missing: return "head line missing";
    case damage::no_end_line: return "entry has no end line";
  }
  return "";
}

entry_text parse_entry(std::string_view bytes) {
  entry_text t;
  line_walker w(bytes);
  const head_walk hw = walk_head(w);
  for (std::size_t i = 0; i < 4; ++i) t.head_lines[i] = hw.lines[i];
  t.head = head_of(hw.lines);
  // Set before the end line is looked for, so a missing head line is the damage reported when both
  // apply.
  if (hw.missing) t.hurt = damage::head_line_missing;
  if (hw.at_end) return t;
  bool closed = false;
  // Null means the bytes ended with the head; the entry then counts as not closed.
  if (hw.first_body.data() != nullptr) {
    take_full_subject(t.head, hw.first_body);
    if (hw.first_body == end_line) {
      closed = true;
    } else {
      // The walker is already past this line, so it is added by hand before the loop. A "Subject:
      // " line stays in the body as well.
      t.body.emplace_back(hw.first_body);
      std::string_view line;
      bool ended = false;
      while (w.next(line, ended)) {
        if (line == end_line) {
          closed = true;
          break;
        }
        t.body.emplace_back(line);
      }
    }
  }
  if (!closed && t.hurt == damage::none) t.hurt = damage::no_end_line;
  return t;
}

entry_head parse_head(std::string_view bytes) {
  // Only the first head_bytes are walked, and damage is not reported; missing lines just leave
  // their fields empty.
  line_walker w(bytes.substr(0, std::min(bytes.size(), head_bytes)));
  const head_walk hw = walk_head(w);
  entry_head h = head_of(hw.lines);
  if (!hw.at_end) take_full_subject(h, hw.first_body);
  return h;
}

std::array<area_name, 256> parse_areas(std::string_view bytes) {
  std::array<area_name, 256> areas;
  std::size_t at = 0;
  for (area_name& a : areas) {
    for (std::string* field : {&a.short_name, &a.full_name}) {
      // `at` may equal the size, which is one last empty field after a closing bar. One more than
      // the size means the input is used up, and the remaining areas stay empty.
      if (at > bytes.size()) return areas;
      const std::size_t bar = bytes.find('|', at);
      if (bar == std::string_view::npos) {
        *field = bytes.substr(at);
        at = bytes.size() + 1;
      } else {
        *field = bytes.substr(at, bar - at);
        at = bar + 1;
      }
    }
  }
  return areas;
}

std::string parse_user_name(std::string_view bytes) {
  if (bytes.size() < user_record::size) return {};
  std::string_view name = bytes.substr(user_record::name, user_record::name_length);
  // The name ends at the first zero byte, whatever follows it in the field; padding blanks are cut
  // after that.
  if (const std::size_t zero = name.find('\0'); zero != std::string_view::npos) name = name.substr(0, zero);
  return std::string(trimmed_right(name));
}

namespace {
// Folds A to Z only; bytes from 0x80 up stay as they are, whatever the locale.
constexpr unsigned char fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c | 0x20) : c; }
}  // namespace

// Horspool's search on folded bytes: the skip table is built once per
// needle, so a search through every letter of a large mailbag stays a
// single pass over most bytes.
text_finder::text_finder(std::string_view needle) {
  folded_.reserve(needle.size());
  for (const char c : needle) folded_.push_back(static_cast<char>(fold(static_cast<unsigned char>(c))));
  skip_.fill(folded_.size());
  // The last letter is left out, as its skip would be 0 and the search would stand still. Later
  // places overwrite earlier ones: "abcab" gives a 1, b 3, c 2 and every other byte 5.
  for (std::size_t i = 0; i + 1 < folded_.size(); ++i) {
    const auto c = static_cast<unsigned char>(folded_[i]);
    skip_[c] = folded_.size() - 1 - i;
    // found_in looks up the text's byte unfolded, so the capital needs the same skip.
    if (c >= 'a' && c <= 'z') skip_[c & ~0x20u] = skip_[c];
  }
}

bool text_finder::found_in(std::string_view text) const {
  const std::size_t m = folded_.size();
  if (m == 0) return true;
  if (text.size() < m) return false;
  const auto* t = reinterpret_cast<const unsigned char*>(text.data());
  const auto* p = reinterpret_cast<const unsigned char*>(folded_.data());
  for (std::size_t at = 0; at + m <= text.size();) {
    std::size_t k = m;
    while (k > 0 && fold(t[at + k - 1]) == p[k - 1]) --k;
    if (k == 0) return true;
    // The step depends on the text byte under the needle's last letter, wherever the mismatch was.
    // For "ab" in "xxab", the x allows a step of 2, straight to the match.
    at += skip_[t[at + m - 1]];
  }
  return false;
}

mailbag_file::~mailbag_file() {
  if (file_) std::fclose(file_);
}

bool mailbag_file::open(const std::string& path, const std::vector<index_entry>& entries) {
  if (file_) std::fclose(file_);
  file_ = files::open_read(path);
  if (!file_) return false;
  // A negative size becomes 0, which puts every offset outside.
  size_ = std::max<std::int64_t>(files::file_size(path), 0);
  offsets_.clear();
  offsets_.reserve(entries.size());
  for (const index_entry& e : entries) offsets_.push_back(e.offset);
  // Sorted in a copy, because offsets_ must stay in index order for lookups by entry number.
  std::vector<std::int32_t> sorted = offsets_;
  std::sort(sorted.begin(), sorted.end());
  ends_.clear();
  ends_.reserve(entries.size());
  for (const std::int32_t o : offsets_) {
    // The next strictly greater offset ends an entry, so entries sharing an offset get the same
    // length, not zero. Offsets 500, 0, 200, 200 in 900 bytes end at 900, 200, 500, 500.
    const auto next = std::upper_bound(sorted.begin(), sorted.end(), o);
    ends_.push_back(next == sorted.end() ? size_ : std::min<std::int64_t>(*next, size_));
  }
  return true;
}

bool mailbag_file::offset_inside(std::size_t i) const {
  return i < offsets_.size() && offsets_[i] >= 0 && offsets_[i] < size_;
}

std::string mailbag_file::read_at(std::int64_t offset, std::size_t n) const {
  std::string out;
  if (!file_ || offset < 0 || offset >= size_ || n == 0) return out;
  if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return out;
  out.resize(n);
  // Shrinks to what was really read, so a short read gives fewer bytes and no zero padding.
  out.resize(std::fread(out.data(), 1, n, file_));
  return out;
}

std::string mailbag_file::entry_bytes(std::size_t i, std::size_t limit) const {
  if (!offset_inside(i)) return {};
  // Positive for an offset inside the file, since its end is a greater offset or the file size.
  const std::int64_t length = ends_[i] - offsets_[i];
  return read_at(offsets_[i], static_cast<std::size_t>(std::min<std::int64_t>(length, static_cast<std::int64_t>(limit))));
}

std::string mailbag_file::start(std::size_t n) const { return read_at(0, n); }

entry_text mailbag_file::read_entry(std::size_t i) const {
  if (!offset_inside(i)) {
    entry_text t;
    t.hurt = damage::offset_past_end;
    return t;
  }
  // An entry whose end line lies beyond entry_limit is cut there and reported as having no end
  // line.
  return parse_entry(entry_bytes(i, entry_limit));
}

// An offset outside the file gives no bytes, and so a head with empty fields.
entry_head mailbag_file::read_head(std::size_t i) const { return parse_head(entry_bytes(i, head_bytes)); }

}  // namespace dov::formats
