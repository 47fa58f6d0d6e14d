#include "formats/reply_record.h"

#include <gtest/gtest.h>

#include <string>

#include "formats/reply_fixture.h"

namespace dov::reply {
namespace {

TEST(Responses, WholeRecordsOnly) {
  const std::string two = fixture::response_file({{}, {}});
  EXPECT_EQ(parse_responses(two).size(), 2u);                             // 314 bytes
  EXPECT_EQ(parse_responses(two + std::string(86, 'x')).size(), 2u);      // 400 bytes
  EXPECT_EQ(parse_responses(two.substr(0, 156)).size(), 0u);
  EXPECT_EQ(parse_responses(std::string(157 * 150, '\xFF')).size(), 150u);  // more than 100: all kept
}

TEST(Responses, FieldsOfARecord) {
  fixture::reply_entry entry;
  entry.number = 12;
  entry.reference = 65535;
  entry.conference = 300;
  entry.flags = 1;
  entry.to = std::string(30, 'T');  // the field holds 25, no NUL
  entry.subject = "Subject";
  entry.date = " 5 Mar 91  14:07:00";
  const reply_record r = parse_reply_record(fixture::response_record(entry));
  EXPECT_EQ(r.number, 12);
  EXPECT_EQ(r.reference, 65535);
  EXPECT_EQ(r.conference, 300);
  EXPECT_EQ(r.flags, 1);
  EXPECT_EQ(r.addressee, std::string(25, 'T'));
  EXPECT_EQ(r.subject, "Subject");
  EXPECT_EQ(std::string(r.day, 2), " 5");
  EXPECT_EQ(std::string(r.month, 3), "Mar");
  EXPECT_EQ(std::string(r.year, 2), "91");
  EXPECT_EQ(std::string(r.time, 5), "14:07");
  EXPECT_EQ(reply_text_name(12), "12.Msg");
}

// What a record is written as is what the reader's own records hold.
TEST(Responses, RecordWrittenAsTheReaderWritesIt) {
  fixture::reply_entry full;
  full.number = 99;
  full.reference = 65535;
  full.conference = 300;
  full.flags = 1;
  full.to = std::string(25, 'T');
  full.subject = std::string(70, 'S');
  full.date = "05 Mar 91  14:07:00";
  for (const fixture::reply_entry& entry : {fixture::reply_entry{}, full}) {
    const std::string bytes = fixture::response_record(entry);
    EXPECT_EQ(encode_reply_record(parse_reply_record(bytes)), bytes) << entry.to;
  }
}

// The bytes of a record as the reader's own records hold them, written out
// by hand from the layout.
TEST(Responses, EncodedByteByByte) {
  reply_record r;
  r.number = 99;
  r.reference = 65535;
  r.conference = 300;
  r.flags = reply_flag_private;
  r.addressee = std::string(30, 'T');  // cut to its 25 bytes, no NUL
  r.subject = "Re: hello";
  std::copy_n("05", 2, r.day);
  std::copy_n("Mar", 3, r.month);
  std::copy_n("91", 2, r.year);
  std::copy_n("14:07", 5, r.time);
  const std::string expected = std::string("\x63\x00\xFF\xFF\x2C\x01\x01\x00\x00\x00", 10) + std::string(25, 'T') +
                               "Re: hello" + std::string(62, '\0') + "05 Mar 91  14:07:00" + std::string(32, '\0');
  ASSERT_EQ(expected.size(), reply_record_size);
  EXPECT_EQ(encode_reply_record(r), expected);
}

}  // namespace
}  // namespace dov::reply
