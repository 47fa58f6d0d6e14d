#include "formats/mailbag_format.h"

#include <gtest/gtest.h>

#include <string>

namespace dov::qwk {
namespace {

TEST(MailbagFormat, BulletinDates) {
  EXPECT_EQ(bulletin_date_text({1991, 3, 5, 9, 5, 0}), "05 Mar 91  09:05:00");
  EXPECT_EQ(bulletin_date_text({2026, 12, 20, 14, 30, 59}), "20 Dec 26  14:30:00");
  EXPECT_EQ(bulletin_date_text({2000, 1, 1, 0, 0, 0}), "01 Jan 00  00:00:00");
  EXPECT_EQ(bulletin_date_text({2000, 0, 1, 0, 0, 0}), "01 ??? 00  00:00:00");
}

TEST(MailbagFormat, BulletinHead) {
  std::string text;
  put_bulletin_head(text, "JANE DOE", 12, "Sam Sysop", "05 Mar 91  09:05:00", "BLT-1", "Main");
  EXPECT_EQ(text,
            "      To:  JANE DOE                   Message #:  12     \r\n"
            "    From:  Sam Sysop                  Submitted:  05 Mar 91  09:05:00\r\n"
            " Subject:  BLT-1                         Status:  Private\r\n"
            "Received:  Yes                            Group:  Main (0)\r\n\r\n");
}

TEST(MailbagFormat, AddressedToTheUser) {
  const std::string user = "JANE DOE                 ";
  EXPECT_TRUE(addressed_to_user("Jane Doe                 ", user));
  EXPECT_TRUE(addressed_to_user("jane doe                 ", user));
  EXPECT_TRUE(addressed_to_user(std::string("JANE DOE\0xxxxxxxxxxxxxxxx", 25), user));
  EXPECT_FALSE(addressed_to_user("JANE DOE.                ", user));
  EXPECT_FALSE(addressed_to_user("JANE DOES                ", user));
}

TEST(MailbagFormat, SummaryAndEchoLines) {
  std::string text = "keep\r";
  put_summary_line(text, 7, "General", "Bob", "a\rb\nc\x1a");
  star_from(text, 5);
  EXPECT_EQ(text, "keep\r7     General    From: Bob                    Subj: a*b*c*                   ");
  text.clear();
  put_echo_line(text, "Main Board", "05 Mar 91  09:05:00", "To", "From", "Subj");
  EXPECT_EQ(text, "Main Board      05 Mar 91 " + std::string("To") + std::string(23, ' ') + " From" +
                      std::string(21, ' ') + " Subj" + std::string(21, ' ') + " ");
  text.clear();
  put_echo_line(text, "A", "short", "", "", "");
  EXPECT_EQ(text.substr(0, 26), "A                   short ");
}

TEST(MailbagFormat, FileHeaderShape) {
  const auto h = file_header_lines("MYBBS", "My Board * 555-1212");
  EXPECT_EQ(h[0].size(), 80u);
  EXPECT_EQ(h[1].size(), 79u);
  EXPECT_EQ(h[1].substr(0, 10), "=   DOV v1");
  EXPECT_EQ(h[1].substr(76), "  =");
  EXPECT_EQ(h[2], "=   QWK2KYR * MYBBS    * My Board * 555-1212" + std::string(31, ' ') + "   =");
  EXPECT_EQ(h[2].size(), 79u);
  EXPECT_EQ(h[3], "=-=-=-=-=-=-=");
}

TEST(MailbagFormat, IndexRecord) {
  const auto b = encode_index({0x1234, 44, 0x4001, 101, 0x01020304});
  EXPECT_EQ(std::string(b.begin(), b.end()), std::string("\x34\x12\x2c\x00\x01\x40\x65\x00\x04\x03\x02\x01", 12));
}

}  // namespace
}  // namespace dov::qwk
