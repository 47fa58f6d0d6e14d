// ReFlag run on index files in scratch directories.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/mailbag_format.h"
#include "tests/damage/damage_support.h"
#include "tests/more_conv/converter_run.h"
#include "tests/support/e2e.h"

namespace dov {
namespace {

// Runs reflag on small index files in scratch directories and checks the flags, the files left in
// the directory, the exit status and the text on the screen. Both tests get their index bytes from
// this builder, which varies number, area and offset from record to record, so a byte changed
// outside the flags shows when whole files are compared. Offsets start at 330 and grow by 0x4001,
// so the fifth record's is 65870, more than sixteen bits hold.
std::string index_of(const std::vector<std::uint16_t>& flags) {
  std::string bytes;
  std::int32_t offset = 330;
  std::uint16_t number = 1;
  for (const std::uint16_t f : flags) {
    const auto encoded = mailbag::encode_index({number, static_cast<std::uint16_t>(number % 3), f, 7, offset});
    bytes.append(reinterpret_cast<const char*>(encoded.data()), encoded.size());
    offset += 0x4001;
    ++number;
  }
  return bytes;
}

TEST(ReFlag, MarksEveryRecordAndChangesNoOtherByte) {
  // The flags come with and without 0x4000, the bit that marks a message read. Four of the six
  // lack it and two have it, so the closing box counts the records that changed, not the six in
  // the file.
  const std::vector<std::uint16_t> mixed = {0x0000, 0x0001, 0x4000, 0x4001, 0x0001, 0x0000};
  struct {
    const char* read;
    std::vector<std::uint16_t> expected;
    const char* closing;
  } cases[] = {
      {"1", {0x4000, 0x4001, 0x4000, 0x4001, 0x4001, 0x4000}, "4 messages marked read."},
      {"0", {0x0000, 0x0001, 0x0000, 0x0001, 0x0001, 0x0000}, "2 messages marked unread."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.read);
    test::scratch_dir dir;
    // Another node's index and the mailbag stay as they are.
    test::write_text(dir / "MAIL1IDX.KYR", index_of(mixed));
    test::write_text(dir / "MAIL2IDX.KYR", index_of(mixed));
    test::write_text(dir / "BAT1MAIL.KYR", "mailbag");
    const test::screen_run r = test::run_on_screen("reflag", dir.path(), test::seven_args("Mail1Idx.Kyr", "0", c.read));
    ASSERT_EQ(r.result.status, 0) << r.result.err;
    EXPECT_EQ(test::read_text(dir / "MAIL1IDX.KYR"), index_of(c.expected));
    EXPECT_EQ(test::read_text(dir / "MAIL2IDX.KYR"), index_of(mixed));
    EXPECT_EQ(test::list_dir(dir.path()), (std::vector<std::string>{"BAT1MAIL.KYR", "MAIL1IDX.KYR", "MAIL2IDX.KYR"}));
    EXPECT_NE(r.screen.find(c.closing), std::string::npos) << r.screen;
  }
}

TEST(ReFlag, DamagedOrMissingIndexStopsWithNothingChanged) {
  // A record takes 12 bytes, so files of 23 and 13 bytes are not whole records and give status 2,
  // while a missing file gives 1.
  struct {
    const char* name;
    std::string bytes;  // "" with `write` false: no index
    bool write;
    int status;
  } cases[] = {
      {"one byte short", index_of({0x0000, 0x4001}).substr(0, 23), true, 2},
      {"one byte over", index_of({0x0001}) + "x", true, 2},
      {"missing", "", false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::scratch_dir dir;
    if (c.write) test::write_text(dir / "mail1idx.kyr", c.bytes);
    const test::dir_snapshot before = test::snapshot(dir.path());
    const test::screen_run r = test::run_on_screen("reflag", dir.path(), test::seven_args("Mail1Idx.Kyr", "0", "1"));
    EXPECT_EQ(r.result.status, c.status);
    EXPECT_NE(r.screen.find("Mail1Idx.Kyr"), std::string::npos) << r.screen;
    EXPECT_EQ(test::differences(before, test::snapshot(dir.path())), "");
  }
}

}  // namespace
}  // namespace dov
