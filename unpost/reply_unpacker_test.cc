/*
 * Packs sample texts into reply blocks and checks that text_of, record_of_header and take_replies
 * get the text, the record and the list of replies back out of them. The small helpers build the
 * input in layers: body blocks, closing block, whole reply, then a message file with its block 0.
 * The text tests come in two kinds. Fixed cases compare the text itself, while random ones compare
 * only the blocks after a second packing, since different texts can pack alike. Streams with
 * another reader's closing lines and damaged message files are written out by hand.
 */
#include "unpost/reply_unpacker.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "formats/reply_fixture.h"
#include "formats/reply_reader.h"
#include "formats/reply_record.h"
#include "formats/reply_writer.h"

namespace dov::unpost {
namespace {

// The two wrap widths a packet may have been packed at. They are 16-bit like the width parameters,
// so a list of both can be looped over without a cast.
constexpr std::uint16_t w77 = 77;
constexpr std::uint16_t w72 = 72;

std::string joined(const std::vector<qwk_block::bytes>& blocks) { return reply::blocks_text(blocks); }

// The zone goes into the address in the trailer. Callers vary it to show that the closing block is
// recognised and dropped whatever zone it names.
std::string trailer_block(std::uint16_t zone = 0) {
  const std::string trailer =
      reply::build_trailer("My place", {zone, 512, 10, 0}, "MYBBS", "1.00");
  const qwk_block::bytes b = reply::padded_block(trailer);
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

// The text blocks Kyr2Rep makes for a text: its body blocks and the
// closing block.
std::string packed(std::string_view text, std::uint16_t width, std::uint16_t zone = 0) {
  // The trailer starts in a block of its own, after the padding of the last body block, so text_of
  // has to drop both that padding and the trailer.
  return joined(reply::pack_body(text, width)) + trailer_block(zone);
}

// Every case runs twice, with zone 0 and zone 2 in the trailer, and must give the same text. A
// line that was wrapped must come back joined: 40 d's, a blank and 37 e's make 78 characters, one
// too many for width 77, so the packer breaks at the blank and text_of has to put it back.
TEST(TextOf, PackedLinesComeBackAsTheyWereWritten) {
  const std::string l76(76, 'a'), l77(77, 'b'), l72(72, 'c');
  const std::string broken = std::string(40, 'd') + " " + std::string(37, 'e');  // 78: breaks at 40
  struct {
    const char* name;
    std::string text;
    std::uint16_t width;
    // As an empty string means "same as the text", a case cannot ask for a non-empty text to come
    // back empty.
    std::string expected;  // "" = the text itself
  } cases[] = {
      {"plain lines", "Hello\r\n\r\nBye\r\n", w77, ""},
      {"empty reply", "", w77, ""},
      {"76 and 77 characters", l76 + "\r\n" + l77 + "\r\n", w77, ""},
      {"broken at a blank", broken + "\r\n", w77, ""},
      {"a word longer than the width", std::string(200, 'f') + "\r\n", w77,
       std::string(77, 'f') + "\r\n" + std::string(77, 'f') + "\r\n" + std::string(46, 'f') + "\r\n"},
      {"72 columns", l72 + "\r\n" + std::string(50, 'c') + " " + std::string(30, 'c') + "\r\n", w72, ""},
      // Packed alike whether the break stood there or a line end.
      {"broken right at the width", l77 + " tail\r\n", w77, l77 + "\r\ntail\r\n"},
      {"the last line without a line end", "one\r\ntwo", w77, ""},
      {"blanks at a line end kept", "a  \r\n", w77, ""},
      {"code page 437 letters", "M\x81nchen, \x82t\x82\r\n", w77, ""},
      {"its own tear line stays", "---\r\n * Origin: mine\r\n", w77, ""},
  };
  for (const auto& c : cases) {
    // The 200 f's need an expected text of their own: cut at 77 they become 77 + 77 + 46, and with
    // no blank at the cuts the pieces come back as three lines.
    const std::string expected = c.expected.empty() ? c.text : c.expected;
    EXPECT_EQ(text_of(packed(c.text, c.width), c.width), expected) << c.name;
    EXPECT_EQ(text_of(packed(c.text, c.width, 2), c.width), expected) << c.name << ", zone 2";
  }
}

// Another reader's reply (MultiMail's: lines wrapped at the last blank
// before column 80, no trailing blank, a blank line and its tear line at
// the end) comes back line for line, its closing lines gone.
TEST(TextOf, OtherReadersRepliesComeBackLineForLine) {
  // The byte that ends a line in QWK text. It is a string of its own because a hex escape runs on
  // through following hex digits: written in one literal with a text beginning with "a" to "f",
  // the letter would become part of the escape.
  const std::string E = "\xE3";
  // Blanks after the last line end, as in a stream filled up to a whole block. They must not come
  // back as a line.
  const std::string pad(40, ' ');
  struct {
    const char* name;
    std::string stream;
    std::string expected;
  } cases[] = {
      {"multimail", "Hello Sam," + E + E + "Two short" + E + "lines." + E + " " + E + "--- MultiMail/Linux v0.52" + E + pad,
       "Hello Sam,\r\n\r\nTwo short\r\nlines.\r\n"},
      {"tear and origin", "Text" + E + E + "--- Other 1.0" + E + " * Origin: Far away (1:2/3)" + E, "Text\r\n"},
      {"no closing lines", "Hello" + E + "---------" + E + "last without its line end", 
       "Hello\r\n---------\r\nlast without its line end\r\n"},
      {"a tear line alone", "a" + E + "---" + E, "a\r\n"},
      {"blanks kept", "  indented  " + E, "  indented  \r\n"},
      {"only padding", std::string(128, ' '), ""},
  };
  // Nine dashes are ordinary text and stay, whereas three dashes alone at the end count as a tear
  // line and go. A last line without its line end gets one.
  for (const auto& c : cases) EXPECT_EQ(text_of(c.stream, w77), c.expected) << c.name;
}

// Whatever the text, packing what is taken back gives the same blocks.
TEST(TextOf, RepackedGivesTheSameBlocks) {
  // A fixed seed, and plain remainders instead of a library distribution, give the same texts on
  // every platform, so a failing round can be repeated.
  std::mt19937 random(20261220);
  // The long pieces lie around both widths: 70 fits in 72 and 77, 76 and 77 fit only in 77, and 78
  // fits in neither. The blanks and line ends between them make breaks fall beside a blank, a
  // double blank or a real line end.
  const std::string pieces[] = {"a", "word", " ", "  ", "\r\n", "\r\n\r\n", "\x82", std::string(70, 'x'),
                                std::string(76, 'y'), std::string(77, 'z'), std::string(78, 'q'), " \r\n"};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    // 0 to 59 pieces, so the empty text is drawn now and then too.
    const int n = static_cast<int>(random() % 60);
    for (int i = 0; i < n; ++i) text += pieces[random() % std::size(pieces)];
    for (const std::uint16_t width : {w77, w72}) {
      const std::vector<qwk_block::bytes> first = reply::pack_body(text, width);
      const std::string taken = text_of(joined(first) + trailer_block(), width);
      // The blocks are compared and not the texts, because a break exactly at the width reads the
      // same as a line end. Only the packed form is sure to agree.
      ASSERT_EQ(joined(reply::pack_body(taken, width)), joined(first)) << "text: " << text << "\nwidth " << width;
    }
  }
}

// A paragraph is one line of the reply text, often thousands of
// characters long.
TEST(TextOf, LongParagraphsPackTheSame) {
  std::mt19937 random(4711);
  for (int round = 0; round < 100; ++round) {
    std::string text;
    for (int paragraph = 0; paragraph < 2; ++paragraph) {
      // 1800 to 6799 characters. The loop below stops at the first word that reaches this length,
      // so a paragraph may run a little past it.
      const std::size_t length = 1800 + random() % 5000;
      std::string words;
      while (words.size() < length) {
        // Now and then a word about as long as the width, which the
        // packer cuts.
        const std::size_t word = random() % 50 == 0 ? 70 + random() % 12 : 1 + random() % 10;
        words += std::string(word, static_cast<char>('a' + random() % 26));
        words += random() % 8 == 0 ? ".  " : " ";  // two blanks after a full stop, now and then
      }
      // The words end in a blank, so each paragraph also has blanks right before its line end.
      text += words + "\r\n";
    }
    for (const std::uint16_t width : {w77, w72}) {
      const std::string first = joined(reply::pack_body(text, width));
      const std::string taken = text_of(first + trailer_block(), width);
      ASSERT_EQ(joined(reply::pack_body(taken, width)), first) << "round " << round << ", width " << width;
    }
  }
}

// Takes a record through the header block and back. The conference is above 255, so a reader that
// kept only its low byte would give 44 for 300 and fail here.
TEST(RecordOfHeader, FieldsOfTheRecordKyr2RepPackedFrom) {
  dov::fixture::reply_entry entry;
  entry.reference = 1234;
  entry.conference = 300;
  entry.flags = reply::reply_flag_private;
  entry.to = "Mary Smith";
  entry.subject = "Re: the meeting";
  entry.date = " 5 Mar 91  14:07:00";
  const reply::reply_record original = reply::parse_reply_record(dov::fixture::response_record(entry));
  const qwk_block::bytes header = reply::header_block(original, "JANE DOE", {}, 2);
  const reply::reply_record r =
      record_of_header(std::string_view(reinterpret_cast<const char*>(header.data()), header.size()));
  EXPECT_EQ(r.reference, 1234);
  EXPECT_EQ(r.conference, 300);
  EXPECT_EQ(r.flags, reply::reply_flag_private);
  EXPECT_EQ(r.addressee, "Mary Smith");
  EXPECT_EQ(r.subject, "Re: the meeting");
  // The day is compared in its encoded form: the blank before the 5 comes back as a zero. The
  // length 20 is given because the 19 characters are followed by a zero byte that belongs to the
  // field, and a string made from the literal alone would stop before it.
  EXPECT_EQ(reply::encode_reply_record(r).substr(reply::reply_day_offset, 20),
            std::string("05 Mar 91  14:07:00\0", 20));
}

// Block 0 is 128 bytes with the board's name at the front, padded with blanks. Each reply must
// already be whole blocks, or those after it would lie out of step.
std::string message_file(const std::vector<std::string>& replies) {
  std::string file(128, ' ');
  file.replace(0, 5, "MYBBS");
  for (const std::string& r : replies) file += r;
  return file;
}

// Shares its name with the namespace used inside it. That works because a name in front of "::" is
// looked up among namespaces and types only, so the function does not hide the namespace there.
std::string reply(const std::string& to, const std::string& text) {
  dov::fixture::reply_entry entry;
  entry.to = to;
  const reply::reply_record record = reply::parse_reply_record(dov::fixture::response_record(entry));
  return reply::reply_blocks(record, "JANE DOE", text, reply::build_trailer("x", {}, "MYBBS", "1.00"), w77, {});
}

TEST(TakeReplies, EveryReplyInFileOrder) {
  const auto replies = take_replies(message_file({reply("ANN", "first\r\n"), reply("BOB", "")}), "MYBBS", w77);
  ASSERT_TRUE(replies.has_value());
  ASSERT_EQ(replies->size(), 2u);
  EXPECT_EQ((*replies)[0].record.addressee, "ANN");
  EXPECT_EQ((*replies)[0].text, "first\r\n");
  EXPECT_EQ((*replies)[1].record.addressee, "BOB");
  EXPECT_EQ((*replies)[1].text, "");
  // The board's name matches in either case, and a file of block 0 alone is a valid file without
  // replies: an empty list, not a refusal.
  const auto none = take_replies(message_file({}), "mybbs", w77);
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());
}

TEST(TakeReplies, DamagedFilesRefused) {
  const std::string good = message_file({reply("ANN", "first\r\n"), reply("BOB", "second\r\n")});
  std::string zero_count = good;
  // Block 0 is skipped, and 116 is where the block count stands in a QWK message header. The new
  // text is six characters like the field, so nothing behind it moves.
  zero_count.replace(128 + 116, 6, "0     ");
  std::string past_end = good;
  // Nine blocks counted from block 1 would need a file of ten.
  past_end.replace(128 + 116, 6, "9     ");
  std::string junk_count = good;
  // ANN's reply takes blocks 1 to 3, so BOB's header is block 4. The first reply is intact here,
  // which shows that one bad reply refuses the whole file.
  junk_count.replace(128 * 4 + 116, 6, "2x    ");
  struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"five bytes", "MYBBS"},
      {"a block and a byte", good.substr(0, 129)},
      {"cut inside a reply", good.substr(0, good.size() - 128)},
      {"no block 0", good.substr(128)},
      {"block 0 of another board", "OTHER" + good.substr(5)},
      {"block count 0", zero_count},
      {"block count past the end", past_end},
      {"block count not a number", junk_count},
  };
  for (const auto& c : cases) EXPECT_FALSE(take_replies(c.bytes, "MYBBS", w77).has_value()) << c.name;
}

}  // namespace
}  // namespace dov::unpost
