/*
 * Checks the status row's texts without a screen. compose lays the fields over the template, and a
 * table of settings is compared with the columns between the two vertical lines. The launch texts
 * are checked field by field.
 */
#include "frontend/status_row.h"

#include <gtest/gtest.h>

namespace dov::frontend {
namespace {

std::string compose(const settings& s) {
  std::string row = status_template();
  // Each text replaces as many characters as it has, so the row stays 80 long and later columns do
  // not shift.
  for (const placed_text& f : status_fields(s)) row.replace(static_cast<std::size_t>(f.column), f.text.size(), f.text);
  return row;
}

TEST(status_row, template) {
  const std::string t = status_template();
  ASSERT_EQ(t.size(), 80u);
  EXPECT_EQ(t[8], '\xB3');
  EXPECT_EQ(t[33], '\xB3');
  EXPECT_EQ(t.find_first_not_of(" \xB3"), std::string::npos);
}

struct field_case {
  int conversion;
  char node;
  int sort_order, append, read;
  // 23 characters, from "Node" to the blank before the line at column 33.
  std::string columns_10_to_32;
};

TEST(status_row, fields_for_every_case) {
  const field_case cases[] = {
      {3, '1', 0, 0, 0, "Node1                  "},
      {3, 'B', 1, 1, 1, "NodeB Append Read      "},
      {3, '1', 1, 0, 0, "Node1                  "},  // /c3 /oDate: no sort label
      {0, '1', 1, 0, 0, "Node1             Date "},
      {0, '1', 2, 1, 0, "Node1 Append      Name "},
      {6, 'Z', 3, 0, 1, "NodeZ        Read Subj "},
      {6, '1', 4, 0, 0, "Node1             Area "},
      {0, '1', 0, 0, 0, "Node1                  "},
      {9, '1', 0, 0, 0, "Node1        UnRead    "},
      {9, '1', 0, 0, 1, "Node1        Read      "},
      {9, '0', 0, 0, 0, "Node1        UnRead    "},  // a node outside the alphabet shows as 1
      {11, '#', 0, 1, 0, "Node1 Append           "},
  };
  for (const field_case& c : cases) {
    // Adds the conversion number to a failure, since all the cases share the one comparison below.
    SCOPED_TRACE(c.conversion);
    settings s;
    s.conversion = c.conversion;
    s.node = c.node;
    s.sort_order = c.sort_order;
    s.append = c.append;
    s.read = c.read;
    const std::string row = compose(s);
    EXPECT_EQ(row.substr(10, 23), c.columns_10_to_32);
  }
}

TEST(status_row, launch_fields_cut_the_source_to_44) {
  const auto fields = status_launch_fields("KySplice", std::string(50, 'x') + "\xc3\xa9");
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].column, 0);
  EXPECT_EQ(fields[0].text, "KySplice");
  EXPECT_EQ(fields[1].column, 35);
  EXPECT_EQ(fields[1].text, std::string(44, 'x'));
  // The two UTF-8 bytes of the last letter become the single byte 0x82.
  EXPECT_EQ(status_launch_fields("ReFlag", "/a/\xc3\xa9")[1].text, "/a/\x82");
}

}  // namespace
}  // namespace dov::frontend
