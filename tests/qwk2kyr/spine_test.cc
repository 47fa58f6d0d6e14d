// The converter's start-up, screen, disk-space check and closing screen.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/qwk2kyr/qwk2kyr_run.h"

namespace dov::test {
namespace {

// Looks at one row at a time, so text that wraps onto the next row is not found.
bool screen_holds(const video_image& s, const std::string& text) {
  for (int r = 0; r < s.rows; ++r)
    if (s.row_text(r).find(text) != std::string::npos) return true;
  return false;
}

void expect_attr(const video_image& s, int row, int col, int length, std::uint8_t attr, const char* what) {
  for (int c = col; c < col + length; ++c) EXPECT_EQ(s.at(row, c).attr, attr) << what << " row " << row << " col " << c;
}

// The closing screen of a run that converted nothing.
void expect_closing_screen(const video_image& s) {
  // The same formula as in box_text, which counts interior rows from 0: its row 1 is screen row
  // top + 2 here.
  const int top = s.rows * 3 / 4 - 3;
  EXPECT_EQ(box_text(s, 1), "        0 messages converted (0 to you!).        ");
  EXPECT_EQ(box_text(s, 3), "    That's it.  Thank you for using DOV 1.00!    ");
  // The line is 8 blanks, 33 characters and 8 blanks, so only the 33 columns from 23 are checked
  // for the count's own attribute. The thanks line splits the same way into 4, 41 and 4.
  expect_attr(s, top + 2, 15 + 8, 33, 0x61, "count");
  expect_attr(s, top + 4, 15 + 4, 41, 0xE0, "thanks");
  expect_attr(s, top + 1, 15, 49, 0x60, "cleared interior");
  // Border redrawn in the closing colours.
  EXPECT_EQ(s.at(top, 14).ch, 0xD5);
  EXPECT_EQ(s.at(top, 64).ch, 0xB8);
  EXPECT_EQ(s.at(top + 6, 14).ch, 0xD4);
  EXPECT_EQ(s.at(top + 6, 64).ch, 0xBE);
  EXPECT_EQ(s.at(top + 3, 14).ch, 0xB3);
  // 51 columns are the 49 of the interior and the two sides, columns 14 to 64.
  expect_attr(s, top, 14, 51, 0x60, "border");
  // Row 22 of 25, just under the bottom border at row 21; on 50 rows it is row 47, with the border
  // at 40.
  EXPECT_EQ(s.cursor_row, s.rows - 3);
  EXPECT_EQ(s.cursor_col, 0);
  EXPECT_TRUE(s.cursor_visible);
}

TEST(Qwk2KyrSpine, ReaderModeKeepsTheReadersScreenAndShowsTheBanner) {
  scratch_dir dir;
  write_minimal_packet(dir.path());
  // The empty argument list is accepted because this file is in the working directory; the test
  // below that passes two arguments without it expects status 21.
  write_text(dir / "$$ACTIVE.KYR", "");
  // The reader's screen: every cell an 'R' in 0x4F.
  video_image start;
  start.rows = 25;
  start.cells.assign(25 * 80, screen::cell{'R', 0x4F});
  const qwk_run r = run_qwk2kyr(dir.path(), {}, 25, encode_video(start));
  ASSERT_EQ(r.result.status, 0) << r.result.err;
  ASSERT_TRUE(r.has_screen);
  const video_image& s = r.screen;
  EXPECT_EQ(row_from(s, 1, 2, 33), "Kalvane Conversion System  v 1.00");
  expect_attr(s, 1, 2, 41, 0x31, "title");
  EXPECT_EQ(row_from(s, 5, 16, 48), " Convert .QWK Mailbag to KYR-compatible MailBag ");
  expect_attr(s, 5, 16, 48, 0x1E, "banner line 1");
  EXPECT_EQ(row_from(s, 6, 18, 44), " for use with Kalvane Response System 4.12+ ");
  expect_attr(s, 6, 18, 44, 0x1E, "banner line 2");
  for (int row : {8, 9, 11, 12}) {
    // Each notice is centred, with one blank at each end.
    const std::string text = s.row_text(row);
    // The row is filled with 'R' outside the notice, and the notice starts and ends with a blank,
    // so the outermost cells that are not 'R' are its two ends even if its words contain that
    // letter.
    const std::size_t first = text.find_first_not_of('R');
    const std::size_t last = text.find_last_not_of('R');
    ASSERT_NE(first, std::string::npos) << row;
    EXPECT_EQ(text[first], ' ');
    EXPECT_EQ(text[last], ' ');
    // An odd remainder rounds to the left: a notice of 41 columns starts at (80 - 41) / 2 = 19.
    EXPECT_EQ(first, (80 - (last - first + 1)) / 2) << row;
    EXPECT_EQ(s.at(row, static_cast<int>(first)).attr, row < 10 ? 0x1F : 0x1E) << row;
  }
  // Not blanked: the reader's cells around the banner stay.
  EXPECT_EQ(s.at(0, 0).ch, 'R');
  EXPECT_EQ(s.at(0, 0).attr, 0x4F);
  expect_closing_screen(s);
}

TEST(Qwk2KyrSpine, ArgumentRunBlanksToTheScreenAttribute) {
  scratch_dir dir;
  write_minimal_packet(dir.path());
  const qwk_run r = run_qwk2kyr(dir.path(), qwk_args("MESSAGES.DAT", "1", "0", "0", "23"));
  ASSERT_EQ(r.result.status, 0) << r.result.err;
  ASSERT_TRUE(r.has_screen);
  // These rows lie outside the box, which takes rows 15 to 21, so they show the blanked background
  // alone.
  for (int row : {0, 1, 5, 24}) {
    EXPECT_EQ(r.screen.row_text(row), std::string(80, ' ')) << row;
    EXPECT_EQ(r.screen.at(row, 0).attr, 23) << row;
  }
  expect_closing_screen(r.screen);
}

TEST(Qwk2KyrSpine, FiftyRowScreen) {
  scratch_dir dir;
  write_minimal_packet(dir.path());
  // Spelled in another letter case than in the first test, so finding the file must not depend on
  // case.
  write_text(dir / "$$Active.Kyr", "");
  const qwk_run r = run_qwk2kyr(dir.path(), {}, 50);
  ASSERT_EQ(r.result.status, 0) << r.result.err;
  const video_image& s = r.screen;
  ASSERT_EQ(s.rows, 50);
  // The banner and its notices sit 8 rows lower than on 25 rows: 5 and 6 become 13 and 14, and 8,
  // 9, 11 and 12 become 16, 17, 19 and 20.
  EXPECT_EQ(row_from(s, 13, 16, 9), " Convert ");
  EXPECT_EQ(row_from(s, 14, 18, 9), " for use ");
  for (int row : {16, 17, 19, 20}) EXPECT_NE(s.row_text(row), std::string(80, ' ')) << row;
  EXPECT_EQ(s.at(34, 14).ch, 0xD5);
  EXPECT_EQ(s.at(40, 64).ch, 0xBE);
  expect_closing_screen(s);
}

TEST(Qwk2KyrSpine, MissingMessagesFileIsError1) {
  scratch_dir dir;
  const qwk_run r = run_qwk2kyr(dir.path(), qwk_args("pk/MESSAGES.DAT"));
  EXPECT_EQ(r.result.status, 1);
  ASSERT_TRUE(r.has_screen);
  // The directory is shown as given, but the file name appears in mixed case although the argument
  // had capitals.
  EXPECT_TRUE(screen_holds(r.screen, "pk/Messages.Dat"));
}

TEST(Qwk2KyrSpine, MessagesFileThatIsADirectoryIsError1) {
  scratch_dir dir;
  ASSERT_EQ(::mkdir((dir / "MESSAGES.DAT").c_str(), 0700), 0);
  EXPECT_EQ(run_qwk2kyr(dir.path(), qwk_args("MESSAGES.DAT")).result.status, 1);
}

TEST(Qwk2KyrSpine, MessagesFileFoundInAnyLetterCase) {
  scratch_dir dir;
  write_minimal_packet(dir.path());
  ASSERT_EQ(std::rename((dir / "MESSAGES.DAT").c_str(), (dir / "messages.dat").c_str()), 0);
  // The argument matches neither the original name nor the renamed one exactly, so an open by
  // exact name would fail on a case-sensitive file system.
  EXPECT_EQ(run_qwk2kyr(dir.path(), qwk_args("Messages.Dat")).result.status, 0);
}

TEST(Qwk2KyrSpine, WrongArgumentCountWithoutTheReaderIsError21) {
  scratch_dir dir;
  write_minimal_packet(dir.path());
  EXPECT_EQ(run_qwk2kyr(dir.path(), {"MESSAGES.DAT", "1"}).result.status, 21);
}

TEST(Qwk2KyrSpine, TooLittleFreeSpaceIsError25) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  scratch_dir packet, target;
  write_minimal_packet(packet.path());
  // 1 MB of messages needs 1.25 MB; the mailbag's file system has 64 kB.
  write_bytes(packet / "MESSAGES.DAT", std::vector<std::uint8_t>(1 << 20, ' '));
  if (::mount("tmpfs", target.path().c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here";
  // The run's working directory is the small file system, while the packet stays outside it. The
  // checks wait until after the unmount, because a failed ASSERT returns at once and would leave
  // the mount in place, and the scratch directory could not be removed.
  const qwk_run r = run_qwk2kyr(target.path(), qwk_args(packet / "MESSAGES.DAT"));
  ::umount(target.path().c_str());
  EXPECT_EQ(r.result.status, 25);
  ASSERT_TRUE(r.has_screen);
  // Part of the path is enough, since screen_holds needs its text whole within one row.
  EXPECT_TRUE(screen_holds(r.screen, packet.path().substr(0, 40)));
  // Nothing was written to the packet.
  EXPECT_TRUE(file_exists(packet / "CONTROL.DAT"));
}

}  // namespace
}  // namespace dov::test
