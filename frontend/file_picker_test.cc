/*
 * Covers the parts of the picker that need no screen: the listing of a directory, the path helpers
 * and the border title. The raw listings are made up in memory and `is_ordinary` is a lambda, so
 * the names need not exist on disk. `shown` cuts the entries down to the texts of the list, which
 * lets one comparison check both order and content.
 */
#include "frontend/file_picker.h"

#include <gtest/gtest.h>

namespace dov::frontend {
namespace {

std::vector<std::string> shown(const std::vector<picker_entry>& entries) {
  std::vector<std::string> out;
  for (const picker_entry& e : entries) out.push_back(e.shown);
  return out;
}

const auto every_file_ordinary = [](const std::string&) { return true; };

TEST(picker_listing, directories_first_then_matching_files_in_byte_order) {
  const std::vector<files::dir_entry> raw = {
      {"zeta", true},     {"MESSAGES.DAT", false}, {".hidden", true}, {".dot.msg", false}, {"01.MSG", false},
      {"Alpha", true},    {"b.msg", false},        {"a.txt", false},  {"2dir", true},       {"fifo.msg", false},
      {"Board.qwk", false}};
  // Lets "fifo.msg" match the mask and still be left out.
  const auto ordinary = [](const std::string& name) { return name != "fifo.msg"; };
  // The mask ignores case, so "01.MSG" matches "*.Msg". "2dir/" comes before "<parent>/" because
  // '2' has a lower byte value than '<'.
  EXPECT_EQ(shown(picker_listing(raw, "*.Msg", false, ordinary)),
            (std::vector<std::string>{"2dir/", "<parent>/", "Alpha/", "zeta/", "01.MSG", "b.msg"}));
  EXPECT_EQ(shown(picker_listing(raw, "Messages.Dat", true, ordinary)),
            (std::vector<std::string>{"2dir/", "Alpha/", "zeta/", "MESSAGES.DAT"}));
  // The order follows the names, not the patterns: Board.qwk matches the second pattern and comes
  // first.
  EXPECT_EQ(shown(picker_listing(raw, "Messages.Dat;*.QWK", true, ordinary)),
            (std::vector<std::string>{"2dir/", "Alpha/", "zeta/", "Board.qwk", "MESSAGES.DAT"}));
  EXPECT_TRUE(picker_listing({}, "*.*", true, ordinary).empty()) << "nothing to list in an empty root";
  const auto listing = picker_listing(raw, "*.*", false, ordinary);
  EXPECT_TRUE(listing[1].parent);
  EXPECT_TRUE(listing[1].directory);
  EXPECT_EQ(listing[2].name, "Alpha");
}

TEST(picker_listing, no_limit_on_entries_directories_kept_first) {
  std::vector<files::dir_entry> raw;
  // Counting from 100000 keeps the names equally long, so their byte order is the number order.
  // None has a dot, and "*.*" takes them all the same.
  for (int i = 0; i < 10000; ++i) raw.push_back({"f" + std::to_string(100000 + i), false});
  raw.push_back({"sub", true});
  const auto listing = picker_listing(raw, "*.*", false, every_file_ordinary);
  // 10000 files, one directory and the parent entry.
  ASSERT_EQ(listing.size(), 10002u);
  EXPECT_EQ(listing[0].shown, "<parent>/");
  EXPECT_EQ(listing[1].shown, "sub/");
  EXPECT_EQ(listing[2].shown, "f100000");
  EXPECT_EQ(listing[10001].shown, "f109999");
}

TEST(picker_listing, names_code_page_437_cannot_show_get_a_placeholder) {
  const std::vector<files::dir_entry> raw = {
      {"caf\xc3\xa9", false}, {"bad\xff\xfe", false}, {"tab\tx", false}, {"\xe2\x82\xac", true}, {"snow\xe2\x98\x83", false}};
  const auto listing = picker_listing(raw, "*.*", true, every_file_ordinary);
  // The three bytes of one character missing from the code page give one '?', while two bytes that
  // are not UTF-8 give one each. The order comes from the names on disk.
  EXPECT_EQ(shown(listing), (std::vector<std::string>{"?/", "bad??", "caf\x82", "snow?", "tab?x"}));
  EXPECT_EQ(listing[2].name, "caf\xc3\xa9") << "the name on disk is kept for the path";
}

TEST(picker_paths, join_parent_directory_of) {
  EXPECT_EQ(join_path("/", "a"), "/a");
  EXPECT_EQ(join_path("/m", "a"), "/m/a");
  EXPECT_EQ(parent_directory("/m/n"), "/m");
  EXPECT_EQ(parent_directory("/m"), "/");
  EXPECT_EQ(parent_directory("/"), "/");
  EXPECT_EQ(directory_of("/reply/01.MSG"), "/reply");
  EXPECT_EQ(directory_of("/01.PKT"), "/");
  EXPECT_EQ(absolute_path("sub/../x/", "/m"), "/m/x");
  EXPECT_EQ(absolute_path("/a//b/.", "/m"), "/a/b");
  // Going up from the root stays in the root.
  EXPECT_EQ(absolute_path("..", "/"), "/");
}

// The title keeps the letter case on disk, and when it is too long its
// end, where one is, with ".." before it.
TEST(picker_paths, title_as_on_disk_its_end_kept) {
  EXPECT_EQ(picker_title("/home/Mail", "Messages.Dat", 26), "/home/Mail/Messages.Dat");
  EXPECT_EQ(picker_title("/", "*.Msg", 26), "/*.Msg");
  EXPECT_EQ(picker_title("/srv/offline/boards/Kalvane", "Messages.Dat", 26), "..rds/Kalvane/Messages.Dat");
  EXPECT_EQ(picker_title("/srv/offline/boards/Kalvane", "Messages.Dat", 26).size(), 26u);
  EXPECT_EQ(picker_title("/caf\xc3\xa9", "*.*", 26), "/caf\x82/*.*");
  // Room for the dots alone leaves no part of the path.
  EXPECT_EQ(picker_title("/abc", "*.*", 2), "..");
}

}  // namespace
}  // namespace dov::frontend
