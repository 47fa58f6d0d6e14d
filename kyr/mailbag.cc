/*
 * Opens one node's mailbag and answers questions about its letters by index position. open must
 * succeed first: it loads the index, sorts the positions into one list per area and empties the
 * cache of heads, which head then fills on demand. The index is held twice, as raw bytes and as
 * parsed entries; set_read changes both, and save_marks writes the raw bytes back.
 */
#include "kyr/mailbag.h"

#include <cerrno>
#include <cstdio>

#include "platform/files.h"
#include "platform/unit_of_work.h"

namespace dov::kyr {
namespace {

constexpr const char* node_characters = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::size_t header_bytes = 512;  // the file header's four lines and more
constexpr std::size_t small_file_limit = 1 << 20;

// An area number the areas file has no entry for counts as area 0.
std::size_t area_slot(std::uint16_t area) { return area < area_count ? area : 0; }

}  // namespace

std::vector<char> nodes_present() {
  std::vector<char> nodes;
  for (const char* n = node_characters; *n; ++n)
    if (files::is_ordinary_file(node_file(index_pattern, *n))) nodes.push_back(*n);
  return nodes;
}

bool mailbag::open(char node, std::string& problem) {
  node_ = node;
  // Resolved once and kept, so save_marks replaces the same file that was read here.
  index_path_ = files::resolve(node_file(index_pattern, node));
  const std::optional<std::string> index = read_file(index_path_);
  if (!index) {
    problem = node_file(index_pattern, node);
    return false;
  }
  index_bytes_ = *index;
  index_ = formats::parse_index(index_bytes_);
  const std::string bag_path = node_file(mailbag_pattern, node);
  if (!file_.open(bag_path, index_)) {
    problem = bag_path;
    return false;
  }
  // An unreadable header doesn't stop the opening: the board fields stay at their defaults and
  // header_damaged tells the caller.
  const std::optional<formats::bag_header> h = formats::parse_bag_header(file_.start(header_bytes));
  header_damaged_ = !h;
  board_ = h.value_or(formats::bag_header{});
  // The areas and user files are optional; without them open still succeeds.
  if (const auto areas = read_file(node_file(areas_pattern, node), small_file_limit))
    areas_ = formats::parse_areas(*areas);
  if (const auto user = read_file(node_file(user_pattern, node), small_file_limit))
    user_ = formats::parse_user_name(*user);
  // Emptied first, or a second open would add its positions to those of the mailbag before.
  for (auto& list : by_area_) list.clear();
  for (std::size_t i = 0; i < index_.size(); ++i) by_area_[area_slot(index_[i].area)].push_back(i);
  heads_.assign(index_.size(), std::nullopt);
  dirty_ = false;
  return true;
}

void mailbag::set_read(std::size_t i, bool read) {
  // The range test comes first because is_read indexes without one. A mark that already has the
  // wanted value leaves dirty_ alone, so no needless write follows.
  if (i >= index_.size() || is_read(i) == read) return;
  formats::set_read_bit(index_bytes_, i, read);
  index_[i].flags = static_cast<std::uint16_t>(read ? index_[i].flags | formats::index_layout::already_read
                                                    : index_[i].flags & ~formats::index_layout::already_read);
  dirty_ = true;
}

bool mailbag::save_marks() {
  if (!dirty_) return true;
  files::unit_of_work work;
  files::output_file* out = work.replace(index_path_, files::name_case::package);
  if (!out) return false;
  out->write(index_bytes_);
  // dirty_ is cleared only after a complete commit, so a failed save can be tried again.
  if (work.commit() != nullptr || !work.committed()) return false;
  dirty_ = false;
  return true;
}

const std::string& mailbag::area_name(int area) const {
  // Areas outside the table share slot 0: 300 goes there, and so does -1, which the cast turns
  // into 65535.
  const formats::area_name& a = areas_[area_slot(static_cast<std::uint16_t>(area))];
  return a.full_name.empty() ? a.short_name : a.full_name;
}

area_counts mailbag::counts(int area) const {
  area_counts c;
  for (const std::size_t i : letters_of(area)) {
    ++c.letters;
    if (!is_read(i)) ++c.unread;
    if (to_you(i)) ++c.to_you;
  }
  return c;
}

// The reference stays good until the next open, which replaces heads_. The index i must be below
// size().
const formats::entry_head& mailbag::head(std::size_t i) {
  if (!heads_[i]) heads_[i] = file_.read_head(i);
  return *heads_[i];
}

std::optional<std::size_t> mailbag::find_number(int area, std::uint16_t number) const {
  for (const std::size_t i : letters_of(area))
    if (index_[i].number == number) return i;
  return std::nullopt;
}

// The result is a place in `letters`, not an index position, so a caller can search on from the
// result plus one.
long find_in_letters(const mailbag& bag, const std::vector<std::size_t>& letters, std::size_t from,
                     const formats::text_finder& finder) {
  for (std::size_t k = from; k < letters.size(); ++k)
    if (finder.found_in(bag.bytes(letters[k]))) return static_cast<long>(k);
  return -1;
}

}  // namespace dov::kyr
