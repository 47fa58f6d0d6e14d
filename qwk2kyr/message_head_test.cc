/*
 * Checks the header conversion on hand-built 128-byte blocks that pass through parse_header, so
 * the field offsets are tested together with the layout. The area rules are tried on a
 * control_data filled by hand. The last part drives line_store over a real output file and
 * compares the bytes read back.
 */
#include "qwk2kyr/message_head.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qwk2kyr/mailbag_writer.h"

namespace dov::qwk {
namespace {

block raw_header(char status, const std::string& number, const std::string& date, const std::string& time,
                 const std::string& to, const std::string& reference) {
  // Blanks stand in every byte not set below. Each replace swaps equal lengths, so the text stays
  // at 128 bytes and fits the block; a `to` longer than 25 characters would be overwritten from
  // byte 46 by the sender.
  std::string raw(128, ' ');
  raw[0] = status;
  raw.replace(1, number.size(), number);
  raw.replace(8, date.size(), date);
  raw.replace(16, time.size(), time);
  raw.replace(21, to.size(), to);
  raw.replace(46, 4, "From");
  raw.replace(71, 7, "Subject");
  raw.replace(108, reference.size(), reference);
  block b;
  std::copy(raw.begin(), raw.end(), b.begin());
  return b;
}

TEST(MessageHead, MessageDates) {
  struct {
    const char* date;
    const char* time;
    const char* expected;
  } cases[] = {
      {"07-04-91", "13:45", "04 Jul 91  13:45:00"},
      {"12-31-99", "23:59", "31 Dec 99  23:59:00"},
      {"13-01-91", "00:00", "01 ??? 91  00:00:00"},  // no month 13
      {"00-01-91", "00:00", "01 ??? 91  00:00:00"},
      {"xx-yy-zz", "ab:cd", "yy ??? zz  ab:cd:00"},
      {" 1-02-03", "01:02", "02 Jan 03  01:02:00"},
  };
  for (const auto& c : cases) {
    const block b = raw_header(' ', "1", c.date, c.time, "A", "0");
    EXPECT_EQ(message_date_text(parse_header(b)), c.expected) << c.date;
  }
}

// The lines of a message entry's head, without their line ends.
std::vector<std::string> head_lines(const block& b, std::string_view area_name, unsigned area) {
  std::string text;
  put_message_head(text, parse_header(b), area_name, area);
  std::vector<std::string> out;
  // An empty line yields an empty string, which is how the blank fifth line is seen. A CR LF
  // inside a field would be taken for a line end here, so the test of that case uses
  // message_entry_lines instead.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    out.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

TEST(MessageHead, MessageEntryStatusAndThreads) {
  struct {
    char status;
    const char* status_text;
    const char* received;
  } cases[] = {{'*', "Private", "Yes"}, {'+', "Private", "No "}, {'-', "Public", "Yes"}, {' ', "Public", "No "},
               {'~', "Public", "No "}};
  for (const auto& c : cases) {
    const block b = raw_header(c.status, "42", "07-04-91", "13:45", "All", "0");
    const std::vector<std::string> lines = head_lines(b, "General", 1);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "      To:  All                        Message #:  42     ") << c.status;
    EXPECT_EQ(lines[1], "    From:  From                       Submitted:  04 Jul 91  13:45:00");
    EXPECT_EQ(lines[2], std::string(" Subject:  Subject                       Status:  ") + c.status_text);
    EXPECT_EQ(lines[3], std::string("Received:  ") + c.received + std::string(27, ' ') + " Group:  General (1)");
    EXPECT_EQ(lines[4], "");
  }
  // A reference other than 0 adds the thread mark after the message number; the cases above, with
  // reference 0, show none.
  const block thread = raw_header(' ', "42", "07-04-91", "13:45", "All", "1234");
  EXPECT_EQ(head_lines(thread, "G", 1)[0], "      To:  All                        Message #:  42       1234 <Thread");
}

TEST(MessageHead, FieldsEndAtAZeroByte) {
  // The explicit length 5 keeps the zero byte and "hn" in the string; without it the literal would
  // end at "Jo" and test nothing.
  const block b = raw_header(' ', "1", "07-04-91", "13:45", std::string("Jo\0hn", 5), "0");
  EXPECT_EQ(head_lines(b, "G", 1)[0], "      To:  Jo                         Message #:  1      ");
}

TEST(MessageHead, LineEndInsideAFieldStaysInItsLine) {
  // Fields are copied as they stand; a CR LF in one must not split the
  // entry's lines when they are handed on one by one.
  const block b = raw_header(' ', "1", "07-04-91", "13:45", "Jo\r\nhn", "0");
  const auto lines = message_entry_lines(parse_header(b), "G", 1);
  // The six bytes of the name, CR and LF included, count towards the 25 of the field, hence 19
  // blanks.
  EXPECT_EQ(lines[0], "      To:  " + std::string("Jo\r\nhn") + std::string(19, ' ') + "  Message #:  1      ");
  // The right-hand value starts at column 50, so a shorter line would have been split.
  for (const std::string& l : lines) EXPECT_GE(l.size(), 50u);
}

TEST(MessageHead, LongAreaNameCutInTheGroupField) {
  const block b = raw_header(' ', "1", "07-04-91", "13:45", "All", "0");
  // Of the 30 letters 23 are kept; the area number is not cut.
  EXPECT_EQ(head_lines(b, std::string(30, 'a'), 200)[3].substr(50), std::string(23, 'a') + " (200)");
}

TEST(MessageHead, MessageArea) {
  control_data c;
  c.areas[0] = "Main";
  c.areas[1] = "General";
  c.areas[44] = "Forty-four";
  c.highest_area = 44;
  EXPECT_EQ(message_area(44, c), 44u);
  EXPECT_EQ(message_area(1, c), 1u);
  EXPECT_EQ(message_area(2, c), 0u);  // no name
  EXPECT_EQ(message_area(45, c), 0u);
  // Area 44 still has its name, so only the limit can turn it away now.
  c.highest_area = 1;
  EXPECT_EQ(message_area(44, c), 0u);  // above the highest area
}

// The line store writes into a real file; a scratch file stands for it.
class LineStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The object's address keeps the names of fixtures alive at the same time apart.
    path_ = ::testing::TempDir() + "line_store_" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
  }
  void TearDown() override { std::remove(path_.c_str()); }
  std::string contents() {
    // Binary mode keeps each CR LF as written. A file that does not open reads as empty, which
    // fails the comparison.
    std::FILE* f = std::fopen(path_.c_str(), "rb");
    std::string s;
    for (int c; f && (c = std::fgetc(f)) != EOF;) s.push_back(static_cast<char>(c));
    if (f) std::fclose(f);
    return s;
  }
  std::string path_;
};

TEST_F(LineStoreTest, TwoHundredLinesInOrderAndWhole) {
  std::string expected;
  {
    files::output_file file;
    ASSERT_TRUE(file.open_extend(path_, files::name_case::as_given));
    buffered_output out;
    out.attach(file);
    line_store<buffered_output> store(out);
    for (int i = 0; i < 200; ++i) {
      const std::string line = std::to_string(i) + std::string(static_cast<std::size_t>(i % 81), 'x');
      store.add(line.substr(0, 80));
      expected += line.substr(0, 80) + "\r\n";
      // The store must empty itself on reaching write_at, without waiting for flush().
      EXPECT_LT(store.pending_lines(), line_store<buffered_output>::write_at);
    }
    store.add(std::string("cut\0here", 8));
    expected += "cut\r\n";
    store.flush();
    // Checked before drain(), so the offset has to include bytes that have not reached the file
    // yet.
    EXPECT_EQ(out.offset(), static_cast<std::int64_t>(expected.size()));
    out.drain();
    ASSERT_TRUE(file.finish() && file.publish());
  }
  EXPECT_EQ(contents(), expected);
}

}  // namespace
}  // namespace dov::qwk
