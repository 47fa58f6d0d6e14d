/*
 * Checks how text with ANSI screen sequences turns into plain lines. The table hands whole inputs
 * to convert_ansi_text and compares the result with text_of over the expected rows. The other
 * tests drive an ansi_page directly: feed takes the input in pieces, append_text writes the page
 * out, and reset comes between two files. They pin down what a page must carry from one feed to
 * the next and what a reset must forget.
 */
#include "formats/ansi_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dov {
namespace {

const std::string ESC = "\x1b[";

// The converter's output for `lines`: each with a DOS line end, then the
// final empty line.
std::string text_of(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out + "\r\n";
}

// A row left blank above a written one comes out as one blank, not as an empty line.
std::vector<std::string> blank_rows(int n) { return std::vector<std::string>(n, " "); }

// Both operands are std types, so lookup finds this operator only because the table below is in
// the same namespace.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct page_case {
  const char* name;
  std::string input;
  std::vector<std::string> lines;  // without the final empty line
};

TEST(ansi_page, table) {
  // L1 to L49 fill rows 0 to 48, and the eleven lines from L50 on all land on row 49. L52 leaves
  // its long tail there; L53 to L60 overwrite only the first three characters, so the row ends as
  // "L60-long-tail".
  std::string sixty_lines;
  for (int i = 1; i <= 60; ++i) sixty_lines += "L" + std::to_string(i) + (i == 52 ? "-long-tail" : "") + "\n";
  std::vector<std::string> sixty_rows;
  for (int i = 1; i <= 49; ++i) sixty_rows.push_back("L" + std::to_string(i));
  sixty_rows.push_back("L60-long-tail");

  // Row 0 takes 80 characters but only columns 0 to 76 are written out, so the last three b's are
  // lost and the c's begin row 1.
  const std::string letters85 = std::string(40, 'a') + std::string(40, 'b') + "ccccc";

  // Positions in a sequence count from 1, those of the page from 0: "5;10H" is row 4, column 9,
  // hence four blank rows and nine blanks. The input with a zero byte states its length, 7,
  // because a string made from the bare literal would stop at that byte.
  const page_case cases[] = {
      {"plain text", "abc\n\ndef\n", {"abc", " ", "def"}},
      {"last line without a line end", "abc\n\ndef", {"abc", " ", "def"}},
      {"carriage returns dropped", "abc\r\n\r\ndef\r\n", {"abc", " ", "def"}},
      {"empty file", "", {" "}},
      {"end-of-file byte ends the input", "ab\x1a\ncd", {"ab"}},
      {"clear and position", ESC + "2J" + ESC + "5;10HXY", blank_rows(4) + std::vector<std::string>{"         XY"}},
      {"clear homes the cursor", "abc\n" + ESC + "2Jx", {"x"}},
      {"J with another count does nothing", "abc" + ESC + "Jx" + ESC + "1Jy", {"abcxy"}},
      {"colours vanish", "a" + ESC + "1;32mb" + ESC + "0mc" + ESC + "6n" + ESC + "?7h", {"abc"}},
      {"every dropped final", "a" + ESC + "R" + ESC + "n" + ESC + "m" + ESC + "h" + ESC + "I" + ESC + "l" + ESC + "p" + ESC + "q" + "b", {"ab"}},
      {"right by 20", "a" + ESC + "20Cb", {"a" + std::string(20, ' ') + "b"}},
      {"right by one without a count", "a" + ESC + "Cb", {"a b"}},
      {"save and restore", ESC + "sHello" + ESC + "uJe", {"Jello"}},
      {"restore without a save goes home", "abc" + ESC + "uX", {"Xbc"}},
      {"three-digit row", ESC + "100;20HX", blank_rows(49) + std::vector<std::string>{"X"}},
      {"two-digit row and column", ESC + "10;5HX", blank_rows(9) + std::vector<std::string>{"    X"}},
      {"row with ';' and no column", ESC + "3;HX", blank_rows(2) + std::vector<std::string>{"X"}},
      {"f positions like H", ESC + "2;3fX", {" ", "  X"}},
      {"home without a count", "abc" + ESC + "HX", {"Xbc"}},
      {"up past the top", "\n\n" + ESC + "5AX", {"X"}},
      {"up and down", "a\nb\nc" + ESC + "2AX" + ESC + "BY", {"aX", "b Y", "c"}},
      {"left past column 0", "ab" + ESC + "10Dx", {"xb"}},
      {"right past column 79 goes to the next row", "ab" + ESC + "100Cx", {"ab", "x"}},
      {"down past the bottom", ESC + "99Bx", blank_rows(49) + std::vector<std::string>{"x"}},
      {"erase to the end of the row", "abcdef" + ESC + "1;3H" + ESC + "K", {"ab"}},
      {"85 characters wrap", letters85, {letters85.substr(0, 77), "ccccc"}},
      {"80 characters and a line feed leave a blank row", std::string(80, 'x') + "\nY",
       {std::string(77, 'x'), " ", "Y"}},
      {"columns 77 to 79 never written", ESC + "1;78HXYZ", {" "}},
      {"60 lines: the last rows pile up on row 49", sixty_lines, sixty_rows},
      {"unterminated sequence has no effect", "ab" + ESC + "3", {"ab"}},
      {"input ending after escape", "ab\x1b", {"ab"}},
      {"end-of-file byte inside a sequence", "ab" + ESC + "5\x1a" + "Cx", {"ab"}},
      {"long parameter keeps 7 characters and the last",
       "a" + ESC + "0000002" + std::string(100000, 'x') + "Cb", {"a" + std::string(2, ' ') + "b"}},
      {"a sequence swallows line feeds", "a" + ESC + "2\n\nCb", {"a  b"}},
      {"zero byte ends a row's text", std::string("ab\0cd\nx", 7), {"ab", "x"}},
      {"white space only rows after row 0 are not written", "a\n\t\v\f\n   \n", {"a"}},
      {"trailing blanks removed", "ab   \n   ", {"ab"}},
  };
  for (const page_case& c : cases) {
    EXPECT_EQ(convert_ansi_text(c.input), text_of(c.lines)) << c.name;
  }
}

TEST(ansi_page, feeding_in_pieces_gives_the_same_page) {
  std::string input;
  for (int i = 0; i < 200; ++i)
    input += "row " + std::to_string(i) + ESC + std::to_string(i % 7) + "C" + ESC + "1;3" + std::to_string(i % 10) + "m" +
             (i % 13 == 0 ? ESC + "s" : "") + (i % 17 == 0 ? ESC + "u" : "") + "text\r\n";
  const std::string whole = convert_ansi_text(input);

  ansi_page page;
  // One byte a call cuts the sequences at every possible place, so a half-read one has to survive
  // between calls.
  for (char c : input) page.feed(std::string_view(&c, 1));
  std::string pieces;
  page.append_text(pieces);
  EXPECT_EQ(pieces, whole);
}

TEST(ansi_page, reset_starts_a_new_file) {
  ansi_page page;
  page.feed("abc\x1a");
  page.feed("ignored");
  EXPECT_TRUE(page.input_ended());
  page.reset();
  // The position is saved at column 1. If it outlived the reset, the restore below would give " y"
  // instead of "y".
  page.feed("x" + ESC + "s");
  page.reset();
  page.feed(ESC + "uy");
  std::string out;
  page.append_text(out);
  EXPECT_EQ(out, text_of({"y"}));
}

TEST(ansi_page, endless_sequence_stores_nothing) {
  ansi_page page;
  const std::string junk(1 << 20, '0');
  page.feed("ok" + ESC);
  for (int i = 0; i < 8; ++i) page.feed(junk);
  EXPECT_EQ(page.cells(0).substr(0, 3), "ok ");
  EXPECT_EQ(page.cursor_column(), 2);
  // Seven of the zeros were kept and the 5 takes the last place, so the cursor moves from column 2
  // to column 7, which leaves five blanks before the z.
  page.feed("5Cz");  // the parameter is now "00000005"
  std::string out;
  page.append_text(out);
  EXPECT_EQ(out, text_of({"ok     z"}));
}

}  // namespace
}  // namespace dov
