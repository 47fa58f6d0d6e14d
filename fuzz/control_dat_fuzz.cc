// CONTROL.DAT reading over any file, and the control files built from what
// it gives. Properties: the fields keep their sizes; error 14 comes from
// line 7 only; a file cut short anywhere before the last byte the reader
// took ends in error 2 or 14, never in a silently partial result; names
// taken from the file have no directory part; and every value is the one
// the line table gives when the file is read as written down
// (reference_control).
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/decimal.h"
#include "formats/mailbag_format.h"
#include "formats/user_record.h"
#include "fuzz/fuzz_support.h"
#include "qwk2kyr/control_files.h"
#include "qwk2kyr/packet_reader.h"
#include "qwk2kyr/text_reader.h"

namespace {

// A memory source that counts the bytes handed out.
class counting_source : public dov::qwk::byte_source {
 public:
  explicit counting_source(std::string_view bytes) : bytes_(bytes) {}
  // The cast keeps bytes from 0x80 up positive: 0xFF comes out as 255 and cannot be mistaken for
  // the -1 at the end. Reading at the end does not move pos_, so taken() counts real bytes only.
  int get() override { return pos_ < bytes_.size() ? static_cast<std::uint8_t>(bytes_[pos_++]) : -1; }
  std::size_t taken() const { return pos_; }

 private:
  // Only a view: the bytes must outlive the source.
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

// Runs on failed reads too, so checks that need a certain line to have been read look at
// lines_done first.
void check_fields(const dov::qwk::control_result& r) {
  using namespace dov::qwk;
  const control_data& d = r.data;
  dov::fuzz::check(r.error == 0 || r.error == 2 || r.error == 14, "an error code CONTROL.DAT cannot give");
  // The equality works both ways: error 14 must appear when the read fails with six lines done,
  // and must not appear otherwise.
  dov::fuzz::check((r.error == 14) == (r.error != 0 && r.lines_done == control_user_line - 1),
                   "error 14 away from the user name line");
  dov::fuzz::check(d.board_name.size() <= max_board_field && d.board_city.size() <= max_board_field &&
                       d.sysop.size() <= max_board_field,
                   "a board field over 25 characters");
  dov::fuzz::check(d.description.size() <= max_description || r.lines_done < 5, "a description over 50 characters");
  dov::fuzz::check(d.board_id.size() <= max_board_id, "a board identifier over 8 characters");
  if (r.lines_done >= control_user_line) {
    dov::fuzz::check(d.user_shown.size() == user_name_length && d.user_name.size() == user_name_length,
                     "a user name that is not 25 characters");
    for (char c : d.user_name) dov::fuzz::check(!(c >= 'a' && c <= 'z'), "a lower-case user name");
  }
  for (const auto& a : d.areas) dov::fuzz::check(a.size() <= max_area_name, "an area name over 30 characters");
  dov::fuzz::check(d.welcome_file.size() <= max_packet_file_name && d.news_file.size() <= max_packet_file_name,
                   "a welcome or news name over 12 characters");
  for (const std::string* n : {&d.menu_file, &d.welcome_file, &d.news_file, &d.goodbye_file})
    dov::fuzz::check(plain_file_name(*n), "a file name with a directory part");
  if (r.error == 0) {
    // Area 0 may be the highest without having a name, because a pair in the file can replace its
    // name with an empty one.
    dov::fuzz::check(d.highest_area < area_count && (d.highest_area == 0 || !d.areas[d.highest_area].empty()),
                     "a highest area without a name");
    for (std::size_t a = d.highest_area + 1; a < area_count; ++a)
      dov::fuzz::check(d.areas[a].empty(), "a named area above the highest area");
  }
}

// CONTROL.DAT read by the line table, piece by piece as an 80-byte line
// buffer takes it.
struct reference_result {
  int error = 0;
  dov::qwk::control_data d;
};

// The error code is set before the reads it covers, so an early return already carries the right
// one: 14 around the seventh line, 2 elsewhere.
reference_result reference_control(std::string_view file) {
  reference_result r;
  std::size_t at = 0;
  // Stays set once the end is met, so later calls of next fail too.
  bool ended = false;
  // The next piece with its first line feed removed and cut at a zero
  // byte; false when the end of the file was met while reading it.
  const auto next = [&](std::string& line) {
    std::string piece;
    // An 80-byte buffer holds 79 characters and a zero byte. A line of 100 characters therefore
    // gives two pieces, 79 and 21, and each counts as a line of the table; a line of exactly 79
    // leaves its line feed behind as an empty piece.
    while (!ended && piece.size() < 79) {
      if (at >= file.size() || file[at] == '\x1a') {
        ended = true;
        break;
      }
      const char c = file[at++];
      // Dropped before it is counted, so a carriage return takes no room in the 79.
      if (c == '\r') continue;
      piece += c;
      if (c == '\n') break;
    }
    // A last line without a line feed is refused even if characters were collected, unless it
    // fills the piece to 79 before the end is met.
    if (ended) return false;
    if (const std::size_t lf = piece.find('\n'); lf != std::string::npos) piece.erase(lf, 1);
    line = piece.substr(0, piece.find('\0'));
    return true;
  };
  const auto cut = [](std::string t, std::size_t n) { return t.size() > n ? t.substr(0, n) : t; };
  // A name with a separator becomes empty as a whole; it is not reduced to its last part.
  const auto plain = [](const std::string& t) { return t.find_first_of(":\\/") == std::string::npos ? t : std::string(); };
  dov::qwk::control_data& d = r.d;
  std::string line;
  r.error = 2;
  if (!next(line)) return r;
  d.board_name = cut(line, 25);
  d.description = d.board_name;
  if (!next(line)) return r;
  d.board_city = cut(line, 25);
  if (!d.board_city.empty()) d.description += " * " + d.board_city;
  if (!next(line)) return r;
  if (!cut(line, 25).empty()) d.description += " * " + cut(line, 25);
  if (!next(line)) return r;
  d.sysop = cut(line, 25);
  // Cut to 25 first, then at the comma, so a comma further right plays no part.
  d.sysop = d.sysop.substr(0, d.sysop.find(','));
  if (!next(line)) return r;
  std::vector<std::string> fields;
  // Empty fields are skipped: ",,123,BOARD" gives "123" and "BOARD", and the identifier is the
  // second of these. Stepping past the final field puts i beyond line.size() and ends the loop.
  for (std::size_t i = 0; i <= line.size();) {
    const std::size_t comma = std::min(line.find(',', i), line.size());
    if (comma > i) fields.push_back(line.substr(i, comma - i));
    i = comma + 1;
  }
  d.board_id = fields.size() >= 2 ? cut(fields[1], 8) : "";
  d.description = cut(d.description, 50);
  if (!next(line)) return r;
  r.error = 14;
  if (!next(line)) return r;
  r.error = 2;
  d.user_shown = cut(line, 25);
  d.user_shown.resize(25, ' ');
  d.user_name = d.user_shown;
  for (char& c : d.user_name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  if (!next(line)) return r;
  d.menu_file = plain(line);
  // Two lines are passed over; the third stays in line and holds the area count.
  if (!next(line) || !next(line) || !next(line)) return r;
  // The file gives one less than the number of pairs: "2" means three pairs follow.
  const unsigned pairs = dov::read_decimal(line) + 1u;
  d.areas.fill("");
  // Set before the pairs are read, so that a pair numbered 0 can override it.
  d.areas[0] = "Local";
  for (unsigned i = 0; i < pairs; ++i) {
    if (!next(line)) return r;
    const unsigned number = dov::read_decimal(line);
    if (!next(line)) return r;
    // The name line of a number above 255 has been read by now, which keeps the following pairs in
    // step. For a repeated number the later name wins.
    if (number < 256) d.areas[number] = cut(line, 30);
  }
  d.highest_area = 0;
  for (unsigned a = 0; a < 256; ++a)
    if (!d.areas[a].empty()) d.highest_area = a;
  if (!next(line)) return r;
  // The separator test sees the whole line before the cut, so a slash in position 20 still empties
  // the name.
  d.welcome_file = cut(plain(line), 12);
  if (!next(line)) return r;
  d.news_file = cut(plain(line), 12);
  if (!next(line)) return r;
  d.goodbye_file = plain(line);
  r.error = 0;
  return r;
}

bool same_data(const dov::qwk::control_data& a, const dov::qwk::control_data& b) {
  return a.board_name == b.board_name && a.board_city == b.board_city && a.description == b.description &&
         a.sysop == b.sysop && a.board_id == b.board_id && a.user_shown == b.user_shown &&
         a.user_name == b.user_name && a.areas == b.areas && a.highest_area == b.highest_area &&
         a.menu_file == b.menu_file && a.welcome_file == b.welcome_file && a.news_file == b.news_file &&
         a.goodbye_file == b.goodbye_file;
}

}  // namespace

// The first byte only chooses a cut point; the rest is the file. One full read is checked against
// the reference, then shorter copies of the same file are read again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t cut_choice = data[0];
  const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);

  counting_source source(file);
  const dov::qwk::control_result r = dov::qwk::parse_control(source);
  check_fields(r);
  const reference_result table = reference_control(file);
  dov::fuzz::check(r.error == table.error, "the error differs from the line table's");
  if (r.error != 0) return 0;
  dov::fuzz::check(same_data(r.data, table.d), "a value differs from the line table's");

  // The control files are built from a complete read only.
  const std::string areas = dov::mailbag::areas_file_bytes(r.data.areas);
  // Starts with the two bytes of the leading "||". Each further area adds its shortened name, its
  // full name and two bytes, so an unnamed area still takes two.
  std::size_t expected = 2;
  for (std::size_t a = 1; a < dov::qwk::area_count; ++a) {
    const std::size_t name = r.data.areas[a].size();
    expected += std::min<std::size_t>(name, dov::mailbag::area_short_name) + name + 2;
  }
  dov::fuzz::check(areas.size() == expected && areas.starts_with("||"), "an areas file of the wrong length");
  dov::fuzz::check(dov::mailbag::bag_id(r.data.board_id, 'Z').size() == dov::mailbag::bag_id_length &&
                       dov::mailbag::bag_id(r.data.board_id, 'Z').back() == 'Z',
                   "a bag identifier that is not 8 characters ending in the node");
  const dov::user_bytes user = dov::user_file_bytes(r.data.user_name, {1, 2, 3, 4}, 30027);
  dov::fuzz::check(std::string_view(reinterpret_cast<const char*>(user.data()), 25) ==
                       std::string_view(r.data.user_name).substr(0, 25),
                   "the user record does not hold the user name");

  // Cut short before the last byte read: the read must fail.
  const std::size_t taken = source.taken();
  if (taken == 0) return 0;
  // Both cuts lie below taken: the first drops just the last byte used, the second is at most
  // 255/256 of it. With 1000 bytes taken and a choice of 128 they are 999 and 500. Bytes after
  // taken are left out, since losing them changes nothing.
  for (std::size_t cut : {taken - 1, cut_choice * taken / 256}) {
    counting_source shorter(file.substr(0, cut));
    const dov::qwk::control_result s = dov::qwk::parse_control(shorter);
    check_fields(s);
    dov::fuzz::check(s.error != 0, "a cut CONTROL.DAT read as complete");
  }
  return 0;
}
