#include "formats/reply_reader.h"

#include <gtest/gtest.h>

#include "formats/reply_fixture.h"

namespace dov::kyr2rep {
namespace {

const std::string E3 = "\xE3";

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

TEST(Origin, FirstLineDefaultOrEmpty) {
  EXPECT_EQ(origin_text(std::nullopt), "'One-for-All'!");
  EXPECT_EQ(origin_text(std::string("")), "");
  EXPECT_EQ(origin_text(std::string("\r\nsecond\r\n")), "");
  EXPECT_EQ(origin_text(std::string("My place\r\nsecond\r\n")), "My place");
  EXPECT_EQ(origin_text(std::string(100, 'o')), std::string(67, 'o'));
}

TEST(Trailer, BothOriginFormsAndTheTailRule) {
  const struct {
    const char* name;
    std::string origin;
    sender_address address;
    std::string origin_line;
  } cases[] = {
      {"zone 0 frames KYR and names the board", "'One-for-All'!", {0, 0, 0, 0},
       " \xFE K Y R \xFE 'One-for-All'! (MYBBS)" + E3},
      {"point 0", "Home", {2, 512, 10, 0}, " * Origin: Home (KYR 2:512/10)" + E3},
      {"a point cuts a 67-character origin to 50", std::string(67, 'o'), {2, 512, 10, 5},
       " * Origin: " + std::string(50, 'o') + " (KYR 2:512/10.5)" + E3},
      {"an empty origin", "", {0, 0, 0, 0}, " \xFE K Y R \xFE  (MYBBS)" + E3},
  };
  for (const auto& c : cases) {
    const std::string trailer = build_trailer(c.origin, c.address, "MYBBS", "1.00");
    EXPECT_EQ(trailer, E3 + "--- DOV 1.00" + E3 + c.origin_line) << c.name;
    EXPECT_LE(trailer.size(), 93u) << c.name;
  }
  const std::string widest = build_trailer(std::string(67, 'o'), {65535, 65535, 65535, 65535}, "MYBBS", "1.00");
  EXPECT_LE(widest.size(), 93u);
}

}  // namespace
}  // namespace dov::kyr2rep
