/*
 * Runs the mailbag class against real files. The fixture writes a small mailbag and its index into
 * a scratch directory and makes that the current one, since open looks for its files there. The
 * tests then check that saving a read mark changes one bit on disk, that searching covers heads
 * and bodies from a given place, and that a missing index is reported by name.
 */
#include "kyr/mailbag.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/e2e.h"

namespace dov::kyr {
namespace {

// Builds one 12-byte index record, low byte first: number at 0, area at 2, flags at 4, two zero
// bytes, then the offset at 8. Number 10 is stored as 0A 00.
std::string index_record(std::uint16_t number, std::uint16_t area, std::uint16_t flags, std::int32_t offset) {
  std::string r(12, '\0');
  const std::uint32_t o = static_cast<std::uint32_t>(offset);
  const unsigned char bytes[12] = {static_cast<unsigned char>(number), static_cast<unsigned char>(number >> 8),
                                   static_cast<unsigned char>(area),   static_cast<unsigned char>(area >> 8),
                                   static_cast<unsigned char>(flags),  static_cast<unsigned char>(flags >> 8),
                                   0, 0,
                                   static_cast<unsigned char>(o), static_cast<unsigned char>(o >> 8),
                                   static_cast<unsigned char>(o >> 16), static_cast<unsigned char>(o >> 24)};
  for (int i = 0; i < 12; ++i) r[static_cast<std::size_t>(i)] = static_cast<char>(bytes[i]);
  return r;
}

// The subject must not be longer than 25 characters: the padding length is unsigned and would wrap
// round to a huge count.
std::string entry(const std::string& subject, const std::string& body) {
  return "      To:  ALL                        Message #:  1\r\n"
         "    From:  Jane Doe                   Submitted:  04 Jul 91  13:45:00\r\n"
         " Subject:  " + subject + std::string(25 - subject.size(), ' ') + "     Status:  Public\r\n"
         "Received:  No                             Group:  General (1)\r\n"
         "\r\n" + body + "\r\n=-=-=-=-=-=-=\r\n";
}

// A mailbag of three letters in area 1 in a scratch directory, the
// current one while the test runs.
class MailbagTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // getcwd returns its own buffer on success and null on failure, so comparing with old_ checks
    // the call.
    ASSERT_EQ(::getcwd(old_, sizeof old_), old_);
    ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
    const std::string head = std::string(80, '=') + "\r\n=   DOV\r\n=   QWK2KYR * MYBBS    * My Board   =\r\n=-=-=-=-=-=-=\r\n";
    std::string bag = head, index;
    const char* bodies[] = {"nothing here", "the Modem is cheap", "another line"};
    for (int i = 0; i < 3; ++i) {
      // bag.size() is taken before the entry is appended, so it is the offset where that entry
      // starts. Only the second letter has flag 0x0001, which gives the to_you count of 1 below.
      index += index_record(static_cast<std::uint16_t>(10 + i), 1, i == 1 ? 0x0001 : 0, static_cast<std::int32_t>(bag.size()));
      bag += entry("Subject " + std::to_string(i), bodies[i]);
    }
    // Put in area 2 so that the counts and searches for area 1 still see three letters.
    index += index_record(13, 2, 0, 1 << 30);  // points past the end
    test::write_text("BAT1MAIL.KYR", bag);
    test::write_text("MAIL1IDX.KYR", index);
    original_index_ = index;
  }
  // Goes back so that the next test doesn't start in this one's directory.
  void TearDown() override { ASSERT_EQ(::chdir(old_), 0); }

  test::scratch_dir dir_;
  char old_[4096] = {};
  std::string original_index_;
};

TEST_F(MailbagTest, ReadMarkRewritesOnlyTheReadBit) {
  mailbag bag;
  std::string problem;
  ASSERT_TRUE(bag.open('1', problem)) << problem;
  EXPECT_EQ(bag.board_id(), "MYBBS");
  EXPECT_EQ(bag.counts(1).letters, 3);
  EXPECT_EQ(bag.counts(1).unread, 3);
  EXPECT_EQ(bag.counts(1).to_you, 1);
  bag.set_read(1, true);
  EXPECT_TRUE(bag.marks_changed());
  ASSERT_TRUE(bag.save_marks());
  std::string expected = original_index_;
  // Record 1 starts at byte 12 and the high byte of its flags is 5 further on, so byte 17 takes
  // the read bit. It was zero before, so plain assignment is enough.
  expected[12 + 5] = static_cast<char>(0x40);
  EXPECT_EQ(test::read_text("MAIL1IDX.KYR"), expected);
  // Saving must leave no working file beside the two originals.
  EXPECT_EQ(test::list_dir("."), (std::vector<std::string>{"BAT1MAIL.KYR", "MAIL1IDX.KYR"}));

  // A second mailbag has to get the mark from the disk, not from the first one's memory.
  mailbag again;
  ASSERT_TRUE(again.open('1', problem));
  EXPECT_TRUE(again.is_read(1));
  EXPECT_EQ(again.counts(1).unread, 2);
  again.set_read(1, false);
  ASSERT_TRUE(again.save_marks());
  EXPECT_EQ(test::read_text("MAIL1IDX.KYR"), original_index_);
}

TEST_F(MailbagTest, SearchFindsHeadsAndBodiesFromAPlaceOn) {
  mailbag bag;
  std::string problem;
  ASSERT_TRUE(bag.open('1', problem));
  const std::vector<std::size_t>& letters = bag.letters_of(1);
  EXPECT_EQ(find_in_letters(bag, letters, 0, formats::text_finder("MODEM")), 1);
  // The only match is at place 1, so a search from 2 finds nothing.
  EXPECT_EQ(find_in_letters(bag, letters, 2, formats::text_finder("modem")), -1);
  EXPECT_EQ(find_in_letters(bag, letters, 0, formats::text_finder("subject 2")), 2);
  // All three heads name Jane Doe; the first place wins.
  EXPECT_EQ(find_in_letters(bag, letters, 0, formats::text_finder("jane doe")), 0);
  // The entry past the end reads as nothing, and is named.
  EXPECT_EQ(find_in_letters(bag, bag.letters_of(2), 0, formats::text_finder("a")), -1);
  // Position 3 is the fourth index record, the one whose offset lies past the end.
  EXPECT_EQ(bag.text(3).hurt, formats::damage::offset_past_end);
  EXPECT_EQ(bag.head(2).subject, "Subject 2");
}

TEST_F(MailbagTest, MissingIndexIsNamed) {
  mailbag bag;
  std::string problem;
  EXPECT_FALSE(bag.open('2', problem));
  // The name is reported as the pattern spells it, not in the capitals the fixture's files use.
  EXPECT_EQ(problem, "Mail2Idx.Kyr");
  EXPECT_EQ(nodes_present(), std::vector<char>{'1'});
}

}  // namespace
}  // namespace dov::kyr
