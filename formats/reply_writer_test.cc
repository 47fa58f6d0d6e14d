/*
 * Checks the block packing, the name case rule, the month lookup, the header layout and the
 * assembled reply against results written out by hand. The body tests state the expected stream of
 * lines, each closed by 0xE3, and compare it, padded to whole blocks, with the joined output. The
 * header and reply tests build their record from a fixture entry through the real parser, so they
 * depend on that parser as well. The last tests feed very long and binary texts and compare what
 * survives wrapping.
 */
#include "formats/reply_record.h"
#include "formats/reply_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "formats/reply_fixture.h"
#include "platform/dos_text.h"

namespace dov::reply {
namespace {

// The byte that closes each wrapped line, kept as a std::string so that it can be joined with + in
// the tables.
const std::string E3 = "\xE3";

std::string rep(std::size_t n, char c) { return std::string(n, c); }

// Letters that never repeat within a line, so a lost or doubled character shows.
std::string letters(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

// Joins the blocks without calling blocks_text, so the body tests do not rest on another function
// of the writer.
std::string joined(const std::vector<qwk_block::bytes>& blocks) {
  std::string out;
  for (const qwk_block::bytes& b : blocks) out.append(reinterpret_cast<const char*>(b.data()), b.size());
  return out;
}

// The stream padded with blanks to whole blocks.
std::string padded(const std::string& stream) {
  std::string out = stream;
  // Rounds up to whole blocks: 129 bytes become 256, 128 stay 128, and an empty stream stays
  // empty, as an empty text has no block.
  out.resize((stream.size() + qwk_block::size - 1) / qwk_block::size * qwk_block::size, ' ');
  return out;
}

// One text, the width it is wrapped at and the lines expected; `name` is printed when the
// comparison fails.
struct body_case {
  const char* name;
  std::string text;
  std::uint16_t width;
  std::string stream;  // the lines as they flow through the blocks, before padding
};

TEST(PackBody, LinesFlowThroughBlocksAsTheRulesSay) {
  // With the blank between them these make 78 characters, one more than the width of 77. The
  // search back from position 77 finds the blank at 40, so the first line is the 40 letters and
  // the second the 37.
  const std::string a40 = letters(40), b37 = rep(37, 'b');
  // The cases sit on the edges of the wrapping rule. In the leading blank case the search stops
  // before position 0, so the line is cut at 77: the blank and 76 letters, then the other 4
  // letters and the blank of the line end. At width 72 the blank stands at position 72, just past
  // 72 letters, and still serves as the break.
  const body_case cases[] = {
      {"76 characters keep the blank of the line end", rep(76, 'a') + "\r\n", 77, rep(76, 'a') + " " + E3},
      {"77 characters lose it", rep(77, 'a') + "\r\n", 77, rep(77, 'a') + E3},
      {"78 characters break at the only blank", a40 + " " + b37 + "\n", 77, a40 + E3 + b37 + " " + E3},
      {"200 letters are cut at the width, none lost", letters(200) + "\n", 77,
       letters(200).substr(0, 77) + E3 + letters(200).substr(77, 77) + E3 + letters(200).substr(154) + " " + E3},
      {"a leading blank is no break", " " + rep(80, 'a') + "\n", 77, " " + rep(76, 'a') + E3 + rep(4, 'a') + " " + E3},
      {"exactly 128 characters fill one block", rep(62, 'x') + "\n" + rep(62, 'y') + "\n", 77,
       rep(62, 'x') + " " + E3 + rep(62, 'y') + " " + E3},
      {"an empty text gives no block", "", 77, ""},
      {"an empty line is a blank and the line end", "\n\n", 77, " " + E3 + " " + E3},
      {"a last line without line end has no blank", "abc", 77, "abc" + E3},
      {"carriage returns dropped, 0x1A ends the text", "ab\r\ncd\x1A" "ef\n", 77, "ab " + E3 + "cd" + E3},
      {"width 72 breaks at position 72", rep(72, 'a') + " b\n", 72, rep(72, 'a') + E3 + "b " + E3},
      {"a line of 2100 is wrapped as one line", rep(2100, 'a') + "\n", 77,
       [] {
         // 2100 is 27 times 77 plus 21, so 27 full lines come before the rest.
         std::string s;
         for (int i = 0; i < 27; ++i) s += rep(77, 'a') + E3;
         return s + rep(21, 'a') + " " + E3;
       }()},
      {"NUL bytes are kept as text", std::string("a\0b\n", 4), 77, std::string("a\0b ", 4) + E3},
  };
  for (const body_case& c : cases) {
    const std::vector<qwk_block::bytes> blocks = pack_body(c.text, c.width);
    EXPECT_EQ(joined(blocks), padded(c.stream)) << c.name;
  }
  // Each line takes 62 letters, a blank and 0xE3, 64 bytes in all, so two fill a block exactly and
  // no block of blanks may follow.
  EXPECT_EQ(pack_body(rep(62, 'x') + "\n" + rep(62, 'y') + "\n", 77).size(), 1u);
}

TEST(PackBody, LongReplyIsPackedWhole) {
  // 300 lines of 64 characters, far more than 96 blocks: every line
  // arrives, and only the last block is padded.
  std::string text, stream;
  for (int i = 0; i < 300; ++i) {
    // The last digit differs between neighbouring lines, so a lost or swapped line shows. With its
    // blank and 0xE3 a line takes 64 bytes, and the 300 lines fill 150 blocks.
    const std::string line = rep(61, 'a') + std::to_string(i % 10);
    text += line + "\r\n";
    stream += line + " " + E3;
  }
  const std::vector<qwk_block::bytes> blocks = pack_body(text, 77);
  // Checked first, and fatal, so that a wrong count is reported as such and not as a long
  // difference between two strings.
  ASSERT_EQ(blocks.size(), (stream.size() + 127) / 128);
  EXPECT_EQ(joined(blocks), padded(stream));
}

TEST(PackBody, LongLinesWithoutBlanksArePackedWhole) {
  // Lines of 2000 letters are cut at the width; none of the 40,000
  // letters is lost.
  std::string text, stream;
  for (int i = 0; i < 20; ++i) {
    text += rep(2000, 'a') + "\n";
    // 2000 is 25 times 77 plus 75. The remaining 75 letters and the blank of the line end make 76,
    // which fits on one line.
    for (int j = 0; j < 25; ++j) stream += rep(77, 'a') + E3;
    stream += rep(75, 'a') + " " + E3;
  }
  const std::vector<qwk_block::bytes> blocks = pack_body(text, 77);
  EXPECT_GT(blocks.size(), 300u);
  EXPECT_EQ(joined(blocks), padded(stream));
}

// A paragraph is one line of the reply text: wrapped as one, it breaks at
// blanks only, however long it is (read in pieces of 2047 it had a word
// cut in two wherever a piece ended).
TEST(PackBody, ParagraphOfAnyLengthBreaksOnlyAtBlanks) {
  std::string paragraph;
  // Each word carries its own number, so no two are alike and a lost, doubled or split word
  // changes the rejoined text.
  for (int i = 0; paragraph.size() < 6000; ++i) paragraph += "p" + std::to_string(i % 10) + "w" + std::to_string(i) + " ";
  // Without this the paragraph would end in two blanks, its own and the one made from the line
  // end.
  paragraph.pop_back();
  const std::string stream = joined(pack_body(paragraph + "\r\n", 77));
  std::string rejoined;
  std::size_t at = 0;
  // Stops after the last 0xE3, which leaves the padding of the last block out of the comparison.
  for (std::size_t end; (end = stream.find(E3, at)) != std::string::npos; at = end + 1) {
    const std::string line = stream.substr(at, end - at);
    EXPECT_LE(line.size(), 78u);
    if (!rejoined.empty()) rejoined += ' ';
    rejoined += line;
  }
  // Joined at one blank a line, the lines give the paragraph back: every
  // break fell on a blank.
  EXPECT_EQ(rejoined, paragraph + " ");
}

TEST(NameCase, UpperThenProperAsTheFlagsSay) {
  // The cases cover each separator kind in use here, an apostrophe that starts no new word, and
  // bytes above 0x7F, which pass unchanged. The literals are split after \x81 because the b and e
  // that follow would be read as more hex digits.
  struct {
    const char* name;
    bool upper, proper;
    const char* expected;
  } cases[] = {
      {"mary-ann van dyke", false, true, "Mary-Ann Van Dyke"},
      {"JOHN O'BRIEN", false, true, "John O'brien"},
      {"mary smith", true, false, "MARY SMITH"},
      {"mary_ann,o.k/x y", true, true, "Mary_Ann,O.K/X Y"},
      {"MiXeD 1st", false, false, "MiXeD 1st"},
      {"\x81" "ber caf\x82", false, true, "\x81" "ber Caf\x82"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(apply_name_case(c.name, {c.upper, c.proper}), c.expected) << c.name;
  }
}

TEST(MonthNumber, LettersInAnyCaseElseJanuary) {
  const struct {
    const char letters[4];
    int month;
  } cases[] = {{"Jan", 1}, {"mar", 3}, {"DEC", 12}, {"Sep", 9}, {"xyz", 1}, {"Ja ", 1}};
  for (const auto& c : cases) {
    // month_number takes an array of exactly three characters, so the closing NUL of the table
    // entry is left off.
    const char l[3] = {c.letters[0], c.letters[1], c.letters[2]};
    EXPECT_EQ(month_number(l), c.month) << c.letters;
  }
}

// Goes through the bytes of a response record and the real parser, so header_block gets its fields
// in the form the parser gives them.
reply_record record_of(const fixture::reply_entry& entry) {
  return parse_reply_record(fixture::response_record(entry));
}

TEST(HeaderBlock, EveryByteOfAPrivateReply) {
  fixture::reply_entry entry;
  // This number does not show up in the header: the number field carries conference 300 instead.
  entry.number = 7;
  entry.reference = 0;
  entry.conference = 300;
  entry.flags = 0x0003;
  entry.to = "mary-ann van dyke";
  entry.subject = "A subject longer than twenty-five characters";
  entry.date = " 5 Mar 91  14:07:00";
  // The sender is cased here because header_block takes it as it is; the addressee goes in raw and
  // is cased inside.
  const qwk_block::bytes block =
      header_block(record_of(entry), apply_name_case("JOHN O'BRIEN", {false, true}), {false, true}, 2);
  const std::string expected = std::string("*") +  // private
                               "300    " +          // conference in the number field
                               "03-05-91" + "14:07" +
                               "Mary-Ann Van Dyke        " +
                               "John O'brien             " +
                               "A subject longer than twe" +
                               "            " +     // password
                               "0       " +         // reference
                               "2     " +           // header + trailer block
                               "\xE1" +             // active
                               "\x2C\x01" +         // 300, 16 bits
                               "   ";
  // Tells a miscounted literal above apart from a wrong header byte.
  ASSERT_EQ(expected.size(), qwk_block::size);
  EXPECT_EQ(std::string(block.begin(), block.end()), expected);
}

TEST(HeaderBlock, PublicReplyWithReferenceAndLateMonth) {
  fixture::reply_entry entry;
  entry.conference = 5;
  entry.reference = 1234;
  entry.to = "ALL";
  entry.subject = "Hi";
  entry.date = "12 Nov 99  23:59:59";
  // A six-digit count fills its field with no blank left, and the empty options leave the names as
  // given.
  const qwk_block::bytes block = header_block(record_of(entry), "SAM", {}, 123456);
  const std::string s(block.begin(), block.end());
  EXPECT_EQ(s.substr(qwk_block::status, 1), " ");
  EXPECT_EQ(s.substr(qwk_block::number, 7), "5      ");
  EXPECT_EQ(s.substr(qwk_block::date, 8), "11-12-99");
  EXPECT_EQ(s.substr(qwk_block::time, 5), "23:59");
  EXPECT_EQ(s.substr(qwk_block::to, 25), "ALL" + rep(22, ' '));
  EXPECT_EQ(s.substr(qwk_block::from, 25), "SAM" + rep(22, ' '));
  EXPECT_EQ(s.substr(qwk_block::reference, 8), "1234    ");
  EXPECT_EQ(s.substr(qwk_block::blocks, 6), "123456");
  EXPECT_EQ(static_cast<unsigned char>(s[qwk_block::conference]), 5);
  EXPECT_EQ(s.substr(qwk_block::conference + 1, 4), "    ") << "below 256 byte 124 is a blank";
}

TEST(ReplyBlocks, EmptyTextIsHeaderAndTrailerOnly) {
  // The entry's default subject must stay within 25 characters, or subject lines would add a body
  // block.
  fixture::reply_entry entry;
  const std::string trailer = E3 + "--- DOV 1.00" + E3;
  const std::string out = reply_blocks(record_of(entry), "JANE DOE", "", trailer, 77, {});
  ASSERT_EQ(out.size(), 2 * qwk_block::size);
  EXPECT_EQ(out.substr(qwk_block::blocks, 6), "2     ");
  // Taken to the end of the output, so this also shows that nothing follows the closing block.
  EXPECT_EQ(out.substr(qwk_block::size), padded(trailer));
}

// A subject longer than the header's 25 characters goes to the board whole
// on a "Subject: " line before the text; 25 or fewer add nothing.
TEST(ReplyBlocks, LongSubjectOnALineOfItsOwnBeforeTheText) {
  const std::string trailer = E3 + "--- DOV 1.00" + E3;
  const std::string text = "Hello there.\r\n";
  // 59 characters; the table adds "!" to make 60.
  const std::string s60 = "Re: Modem prices and where to buy them cheaply, in the city";
  ASSERT_EQ(s60.size(), 59u);
  // In the third case "Subject: " and the 20 letters take 29 characters, so the blank at position
  // 29 is the only break within 77 that keeps the 50 letters whole. In the last case each of the
  // four special characters becomes one blank, which with the blank before "in" gives three in a
  // row.
  struct {
    std::string subject;
    std::string stream;  // the body before padding
  } cases[] = {
      {"Exactly twenty-five chars", "Hello there. " + E3},
      {s60 + "!", "Subject: " + s60 + "! " + E3 + " " + E3 + "Hello there. " + E3},
      // 71 characters: the line is wrapped as the text is.
      {rep(20, 'a') + " " + rep(50, 'b'), "Subject: " + rep(20, 'a') + E3 + rep(50, 'b') + " " + E3 + " " + E3 +
                                              "Hello there. " + E3},
      {"Line\rends\nand\x1A\xE3 in a long subject", "Subject: Line ends and   in a long subject " + E3 + " " + E3 +
                                                       "Hello there. " + E3},
  };
  for (const auto& c : cases) {
    fixture::reply_entry entry;
    entry.subject = c.subject;
    const reply_record record = record_of(entry);
    const std::string out = reply_blocks(record, "JANE DOE", text, trailer, 77, {});
    const std::string body = padded(c.stream);
    ASSERT_EQ(out.size(), 2 * qwk_block::size + body.size()) << c.subject;
    // The header keeps the subject's first 25 characters unchanged, even a line end or 0x1A; only
    // the subject line in the body has them replaced.
    EXPECT_EQ(out.substr(qwk_block::subject, 25), (c.subject + rep(25, ' ')).substr(0, 25)) << c.subject;
    EXPECT_EQ(out.substr(qwk_block::size, body.size()), body) << c.subject;
  }
}

TEST(FirstBlock, BoardIdentifierPaddedWithBlanks) {
  const qwk_block::bytes b = first_block("MYBBS");
  EXPECT_EQ(std::string(b.begin(), b.end()), "MYBBS" + rep(123, ' '));
}

}  // namespace
}  // namespace dov::reply

namespace dov::reply {
namespace {

TEST(PackBody, HostileTextsArePackedWhole) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"one line of 100,000 letters", std::string(100000, 'q') + "\r\n"},
      {"100,000 blanks", std::string(100000, ' ')},
      {"100,000 line ends", std::string(100000, '\n')},
      {"binary", [] {
         std::string s;
         // 7919 is odd, so any 256 values of `i` in a row give each byte value once. The largest
         // product, about 1.58 billion, still fits in a 32-bit int.
         for (int i = 0; i < 200000; ++i) s += static_cast<char>((i * 7919) & 0xFF);
         return s;
       }()},
  };
  // Every character but the blanks and line ends comes out, in order.
  const auto kept = [](std::string_view t) {
    // Wrapping adds, drops or replaces blanks, line ends and 0xE3, so these are left out on both
    // sides.
    std::string k;
    for (char c : t)
      if (c != ' ' && c != '\n' && c != static_cast<char>(qwk_block::line_end)) k += c;
    return k;
  };
  for (const auto& c : cases) {
    const std::vector<qwk_block::bytes> blocks = pack_body(c.text, 77);
    EXPECT_GE(blocks.size(), 1u) << c.name;
    // The expected side goes through dos_text too, so what the conversion removes does not count
    // as lost.
    EXPECT_EQ(kept(joined(blocks)), kept(dos::dos_text(c.text))) << c.name;
  }
  // Nothing but carriage returns is an empty text.
  EXPECT_TRUE(pack_body(std::string(100000, '\r'), 77).empty());
}

}  // namespace
}  // namespace dov::reply
