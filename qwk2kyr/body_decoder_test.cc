/*
 * Compares the lines body_decoder hands on with expected ones, from small hand-made cases up to
 * long random text. The table pins down where lines are trimmed, cut and carried over. For random
 * text a plain decoder that plays each byte in turn supplies the expected lines, and the text is
 * fed in pieces of several sizes to show that the split does not matter. Further tests cover the
 * reset between messages and long padding after the last line end.
 */
#include "qwk2kyr/body_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace dov {
namespace {

// The line end is a string of its own because a hex escape takes in any hex digits that follow:
// written directly before "abc" in one literal, it would swallow those letters.
const std::string E = "\xE3";

// The span borrows the characters of s, so a temporary string may be passed only within the
// expression that uses the span.
std::span<const std::uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The text padded to whole 128-byte blocks, as MESSAGES.DAT holds it.
std::string padded(std::string text, char pad = ' ') {
  // Rounds up to whole blocks: 13 characters become one block of 128, while a text of exactly 128
  // gets no padding and an empty one stays empty.
  const std::size_t blocks = (text.size() + 127) / 128;
  text.resize(blocks * 128, pad);
  return text;
}

// Puts one blank between the words and none at the end, so 12 words of 6 letters make 12 * 7 - 1 =
// 83 characters.
std::string words(const std::string& word, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += (i ? " " : "") + word;
  return out;
}

struct decode_case {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

TEST(body_decoder, table) {
  // The prefix has 11 characters, so 69 more reach exactly the 80 that an origin line may hold.
  const std::string origin80 = " * Origin: " + std::string(69, 'o');
  // Some expected lines, traced. In 20 words of 4 letters the blanks stand at columns 4, 9 and so
  // on to 74 and 79; column 79 is too late to be recorded, so the cut falls at 74, after 15 words.
  // In a run of 300 letters the cut at 78 carries 2 over and makes 2 the next cut, which in turn
  // carries 78, hence the alternating lengths. Blanks before a cut stay in the line, since
  // trimming happens only at a line end.
  const decode_case cases[] = {
      {"empty lines and padding", padded("Hello" + E + E + "World" + E), {"Hello", "", "World"}},
      {"trailing blanks removed", "abc   " + E + "   " + E, {"abc", ""}},
      {"only blanks are trimmed", "a\t" + E, {"a\t"}},
      {"line feed ends a line", padded("one\ntwo" + E), {"one", "two"}},
      {"no line end after the last line", "one" + E + "two", {"one"}},
      {"NUL padding dropped", padded("Hi" + E, '\0'), {"Hi"}},
      {"padding of several blocks dropped", "Hi" + E + std::string(300, ' '), {"Hi"}},
      {"a run of blanks inside the text is played in full",
       "abc" + E + std::string(100, ' ') + "x" + E,
       {"abc", std::string(78, ' '), std::string(21, ' ') + "x"}},
      {"a run of zero bytes inside the text is played in full",
       "a" + std::string(100, '\0') + "b" + E,
       {"a" + std::string(77, '\0'), std::string(23, '\0') + "b"}},
      {"zero byte stays in the line", std::string("a\0b", 3) + E, {std::string("a\0b", 3)}},
      {"79 letters are not broken", std::string(79, 'x') + E, {std::string(79, 'x')}},
      {"80 letters break after 78",
       std::string(80, 'x') + E,
       {std::string(78, 'x'), "xx"}},
      {"100 letters lose none",
       std::string(100, 'x') + E,
       {std::string(78, 'x'), std::string(22, 'x')}},
      {"a long run without blanks: after a cut the carried characters are cut next",
       std::string(300, 'x') + E,
       {std::string(78, 'x'), "xx", std::string(78, 'x'), "xx", std::string(78, 'x'), std::string(62, 'x')}},
      {"break at the last blank before column 79",
       words("abcdef", 12) + E,
       {words("abcdef", 11), "abcdef"}},
      {"a blank in column 79 is not a break point",
       words("abcd", 20) + E,
       {words("abcd", 15), words("abcd", 5)}},
      {"two blanks: break at the first, next line keeps the second",
       std::string(70, 'x') + "  " + std::string(20, 'y') + E,
       {std::string(70, 'x'), " " + std::string(20, 'y')}},
      {"three blanks: break at the third, line keeps two",
       std::string(70, 'x') + "   " + std::string(20, 'y') + E,
       {std::string(70, 'x') + "  ", std::string(20, 'y')}},
      {"origin line of 80 characters held whole", padded(origin80 + E), {origin80}},
      {"origin line with blanks held whole",
       " * Origin: " + words("abc", 17) + "xy" + E,
       {" * Origin: " + words("abc", 17) + "xy"}},
      {"origin line past 80 characters goes on in the next line",
       origin80 + "12345" + E,
       {origin80, "12345"}},
      {"origin text later in the line is no exception",
       "x * Origin: " + std::string(78, 'o') + E,
       {"x * Origin:", std::string(78, 'o')}},
      {"line crossing a block boundary",
       padded(std::string(120, 'a') + " " + "tail" + E),
       {std::string(78, 'a'), std::string(42, 'a') + " tail"}},
  };
  for (const decode_case& c : cases) {
    EXPECT_EQ(decode_body(bytes_of(c.text)), c.lines) << c.name;
  }
}

TEST(body_decoder, after_a_forced_cut_the_next_cut_follows_the_carried_characters) {
  // 80 letters cut after 78 carry "xx" over; the blank after them is not
  // recorded (break column + 1 is not below the column), so the next cut
  // falls right after "xx", dropping that blank.
  const std::string text = std::string(80, 'x') + " " + std::string(77, 'y') + "zz" + E;
  // "xx", the blank and the 77 letters y reach 80 characters, which triggers the cut after "xx".
  // The 77 carried over and "zz" then make 79, one short of another cut.
  const std::vector<std::string> expected = {std::string(78, 'x'), "xx",
                                             std::string(77, 'y') + "zz"};
  EXPECT_EQ(decode_body(bytes_of(text)), expected);
}

TEST(body_decoder, start_message_drops_the_line_being_built) {
  body_decoder decoder;
  std::vector<std::string> lines;
  auto sink = [&](std::string_view line) { lines.emplace_back(line); };
  decoder.start_message();
  // Without a line end this text stays in the decoder; if it were not dropped, the next line would
  // read "left overnext".
  decoder.feed(bytes_of("left over"), sink);
  decoder.start_message();
  decoder.feed(bytes_of("next" + E), sink);
  EXPECT_EQ(lines, std::vector<std::string>{"next"});
}

// Every byte played in turn, as the steps of the decoder read: the
// reference for text that ends with a line end.
std::vector<std::string> reference_decode(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t break_column = 0;
  for (char c : text) {
    if (c == E[0] || c == '\n') {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      lines.push_back(line);
      line.clear();
      break_column = 0;
      continue;
    }
    const std::size_t column = line.size();
    line += c;
    // The limits are literals here, so a changed constant in body_decoder does not silently change
    // the reference as well.
    if (c == ' ' && column < 79 && break_column + 1 < column) break_column = column;
    const bool origin = line.compare(0, 11, " * Origin: ") == 0;
    // An ordinary line is cut on reaching 80 characters, an origin line on reaching 81.
    if (line.size() > 79 && (!origin || line.size() > 80)) {
      const std::size_t cut = origin ? 80 : (break_column ? break_column : 78);
      lines.push_back(line.substr(0, cut));
      // line[cut] exists in each case: an origin line has 81 characters here, and any other has
      // grown by at least one since break_column was set.
      line.erase(0, cut + (line[cut] == ' ' ? 1 : 0));
      break_column = line.size();
    }
  }
  return lines;
}

// Random text of words, long runs, blanks, zero bytes, origin lines, line
// feeds and 0xE3.
std::string random_text(unsigned seed) {
  std::mt19937 random(seed);
  std::string text;
  for (int i = 0; i < 20000; ++i) {
    // Picks 9 to 23 add ordinary words. The long runs can pass 80 characters and so force cuts,
    // and the origin prefix follows a line end so that it stands at the start of a line.
    const unsigned pick = random() % 24;
    if (pick == 0) text += E;
    else if (pick == 1) text += '\n';
    else if (pick < 5) text.append(random() % 4 + 1, ' ');
    else if (pick == 5) text.append(random() % 150, 'L');
    else if (pick == 6) text.append(random() % 200, ' ');
    else if (pick == 7) text.append(random() % 100, '\0');
    else if (pick == 8) text += E + " * Origin: ";
    else text.append(random() % 12 + 1, static_cast<char>('a' + random() % 26));
  }
  // The closing line end is needed for the comparison: the decoder may still hold back a run of
  // blanks or zero bytes that the reference has already played.
  return text + E;
}

// Decoding whole, block by block or byte by byte gives the lines of the
// reference; no line outgrows 80 characters (79 but for origin lines).
TEST(body_decoder, streams_as_the_reference_decodes) {
  for (unsigned seed : {1u, 2u, 3u}) {
    const std::string text = random_text(seed);
    const std::vector<std::string> expected = reference_decode(text);
    for (const std::string& line : expected)
      ASSERT_LE(line.size(), line.compare(0, 11, " * Origin: ") == 0 ? 80u : 79u);
    // Pieces of one byte make the line, the break point and the held-back run all survive from
    // call to call, while the last size feeds the whole text at once.
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{128}, text.size()}) {
      body_decoder decoder;
      decoder.start_message();
      std::vector<std::string> lines;
      for (std::size_t at = 0; at < text.size(); at += piece) {
        const std::string part = text.substr(at, piece);
        decoder.feed(bytes_of(part), [&](std::string_view line) { lines.emplace_back(line); });
      }
      EXPECT_EQ(lines, expected) << "seed " << seed << ", pieces of " << piece;
    }
  }
}

// Text after the last line end never completes a line, however long.
TEST(body_decoder, nothing_after_the_last_line_end_is_handed_on) {
  // Of 1000 blanks, 79 are stored in the line and the other 921 only counted. After 70 letters, 9
  // are stored and 991 counted.
  for (const std::string& tail : {std::string(1000, ' '), std::string(1000, '\0'),
                                  std::string(70, 'x') + std::string(1000, ' ')}) {
    for (std::size_t piece : {std::size_t{1}, std::size_t{128}}) {
      body_decoder decoder;
      decoder.start_message();
      const std::string text = "last" + E + tail;
      std::vector<std::string> lines;
      for (std::size_t at = 0; at < text.size(); at += piece)
        decoder.feed(bytes_of(text.substr(at, piece)), [&](std::string_view line) { lines.emplace_back(line); });
      EXPECT_EQ(lines, std::vector<std::string>{"last"}) << tail.size() << " " << piece;
    }
  }
}

}  // namespace
}  // namespace dov
