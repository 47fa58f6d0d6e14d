// Reading a mailbag as the reader shows it: the index Mail%cIdx.Kyr, the
// entries of Bat%cMail.Kyr (head lines and body), the areas file and the
// user file. Everything here takes damage in its stride: what can be read
// is given, with the damage named, and no input makes it fail otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/mailbag_format.h"

namespace dov::formats {

using index_entry = mailbag::index_record;
namespace index_layout = mailbag::index_record_layout;

// Every whole record of the index bytes, in file order (a partial record
// at the end is left out).
std::vector<index_entry> parse_index(std::string_view bytes);
// Sets or clears the read bit of record `record` in the index bytes; no
// other byte changes. Nothing happens past the last whole record.
void set_read_bit(std::string& index_bytes, std::size_t record, bool read);

// Line 3 of the mailbag file names its maker after its first four
// characters.
enum class bag_maker { qwk2kyr, pkt2kyr };
struct bag_header {
  bag_maker maker = bag_maker::qwk2kyr;
  std::string board_id;    // the second '*' field, trimmed
  std::string board_name;  // the third, trimmed
};
// From the first bytes of the mailbag file; empty when the third line
// names neither maker.
std::optional<bag_header> parse_bag_header(std::string_view bytes);
// The maker of the mailbag file at `path` (found whatever its letter
// case); empty when there is none or it names neither maker.
std::optional<bag_maker> maker_of_mailbag(const std::string& path);
// Fatal error 19 when the mailbag file `name` is one that `maker` made:
// mail of the other network is not added to it (its replies would go out
// the wrong way). `hint` follows the file's path in the box.
void refuse_mailbag_made_by(const std::string& name, bag_maker maker, std::string_view hint);

enum class damage {
  none,
  offset_past_end,    // the index points outside the mailbag file
  head_line_missing,  // one of the four head lines is not where it belongs
  no_end_line,        // the entry runs on without its closing line
};
// "" for none, else a short text for the user ("head line missing").
std::string_view damage_text(damage d);

// The head of an entry: its four lines' fields, blanks at the end taken
// off. `subject` is the whole subject: a "Subject: " line opening the body
// that continues the head's 25 characters gives it.
struct entry_head {
  std::string to, from, subject, date, status, received, group;
  bool is_private() const { return status.starts_with("Private"); }
};

struct entry_text {
  entry_head head;
  std::array<std::string, 4> head_lines;  // as they stand in the file ("" when missing)
  std::vector<std::string> body;          // lines after the empty fifth line, without line ends
  damage hurt = damage::none;
};

// An entry from the bytes that begin at its first line; `bytes` may run
// on past the entry (the end line stops it) or stop short of its end
// (no_end_line).
entry_text parse_entry(std::string_view bytes);
// Only the head, from as much of the entry's start as is at hand.
entry_head parse_head(std::string_view bytes);
// How many bytes of an entry's start parse_head wants at most.
constexpr std::size_t head_bytes = 1024;

// Areas file "Areas%c.Kyr": 256 entries "short|full|". An area missing
// from a short file has empty names.
struct area_name {
  std::string short_name, full_name;
};
std::array<area_name, 256> parse_areas(std::string_view bytes);

// The user name of User%c.Kyr, blanks at the end taken off; "" when the
// record is short.
std::string parse_user_name(std::string_view bytes);

// True when `needle` occurs in `text`, letters a to z taken as equal to A
// to Z. An empty needle occurs everywhere.
class text_finder {
 public:
  explicit text_finder(std::string_view needle);
  bool found_in(std::string_view text) const;

 private:
  std::string folded_;
  std::array<std::size_t, 256> skip_{};
};

// The mailbag file, read where the index points. Holds the file open for
// reading; the file is never written.
class mailbag_file {
 public:
  mailbag_file() = default;
  ~mailbag_file();
  mailbag_file(const mailbag_file&) = delete;
  mailbag_file& operator=(const mailbag_file&) = delete;

  // False when the file cannot be opened (name found without regard to
  // case). `offsets`: every entry's offset, to know where each ends.
  bool open(const std::string& path, const std::vector<index_entry>& entries);
  std::int64_t size() const { return size_; }

  // The bytes of entry `i` of the index given to open(): from its offset
  // up to the next entry's (or the file's end), at most `limit` bytes.
  // Empty when the offset lies outside the file.
  std::string entry_bytes(std::size_t i, std::size_t limit) const;
  bool offset_inside(std::size_t i) const;
  // The first bytes of the file (for its header).
  std::string start(std::size_t n) const;

  entry_text read_entry(std::size_t i) const;
  entry_head read_head(std::size_t i) const;

  // The longest entry read whole; longer ones are cut (no_end_line).
  static constexpr std::size_t entry_limit = 8 << 20;

 private:
  std::string read_at(std::int64_t offset, std::size_t n) const;

  std::FILE* file_ = nullptr;
  std::int64_t size_ = 0;
  std::vector<std::int32_t> offsets_;  // per entry
  std::vector<std::int64_t> ends_;     // per entry: where its bytes stop
};

}  // namespace dov::formats
