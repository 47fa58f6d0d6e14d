#include "qwk2kyr/text_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dov::qwk {
namespace {

struct piece_view {
  std::string text;
  bool at_end;
  bool operator==(const piece_view&) const = default;
};

std::vector<piece_view> pieces(const std::string& bytes, int count) {
  memory_source source(bytes);
  text_reader reader(source);
  std::vector<piece_view> out;
  for (int i = 0; i < count; ++i) {
    const text_piece p = reader.next();
    out.push_back({p.text, p.at_end});
  }
  return out;
}

TEST(TextReader, PiecesAsAnEightyByteBufferReadsThem) {
  const std::string l78(78, 'a'), l79(79, 'b'), l100(100, 'c');
  struct {
    const char* name;
    std::string bytes;
    std::vector<piece_view> expected;
  } cases[] = {
      {"crlf dropped to lf", "one\r\ntwo\r\n", {{"one\n", false}, {"two\n", false}, {"", true}}},
      {"last line without line end", "one\ntwo", {{"one\n", false}, {"two", true}, {"", true}}},
      {"78 characters fit with their line end", l78 + "\nx\n", {{l78 + "\n", false}, {"x\n", false}}},
      {"79 characters leave the line end alone", l79 + "\nx\n", {{l79, false}, {"\n", false}, {"x\n", false}}},
      {"100 characters in two pieces", l100 + "\n", {{std::string(79, 'c'), false}, {std::string(21, 'c') + "\n", false}}},
      {"0x1A ends the file", "one\n\x1atwo\n", {{"one\n", false}, {"", true}, {"", true}}},
      {"0x1A inside a line", "on\x1a" "e\n", {{"on", true}, {"", true}}},
      {"lone carriage return dropped", "a\rb\n", {{"ab\n", false}}},
      {"empty file", "", {{"", true}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pieces(c.bytes, static_cast<int>(c.expected.size())), c.expected) << c.name;
}

TEST(TextReader, LineEndHelpers) {
  EXPECT_EQ(without_line_end("abc\n"), "abc");
  EXPECT_EQ(without_line_end("abc"), "abc");
  EXPECT_EQ(cut_at_line_end("ab\ncd"), "ab");
}

}  // namespace
}  // namespace dov::qwk
