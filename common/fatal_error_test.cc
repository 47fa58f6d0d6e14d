/*
 * Checks the error texts directly and the finished screen through a probe program, since
 * fatal_error ends the process that calls it. run_probe starts that program with its case as
 * arguments and environment, and read_video_file loads the screen it left behind. expected_screen
 * builds the wanted image, and expect_same_screen compares the two cell by cell. Without a video
 * file, the text on standard error is checked instead.
 */
#include "common/fatal_error.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/video_file.h"
#include "tests/support/e2e.h"

namespace dov {
namespace {

const std::string heading_prefix = "Sorry, it seems like something went wrong [";

TEST(ErrorBoxLines, TextsByCode) {
  // 59 characters fill the interior of the box and are shown; 60 are one too many and give an
  // empty line.
  const std::string long59(59, 'p'), long60(60, 'q');
  struct {
    int code;
    std::string detail;
    std::uint16_t limit;
    // Only what follows heading_prefix; for 30 and -1 that is "26]:", the normalised code.
    const char* first;
    const char* second;
    std::string third;
  } cases[] = {
      {0, "A.DAT", 65535, "0]:", "Normal ending", "A.DAT"},
      {4, "ignored", 65535, "4]:", "I cannot allocate sufficient memory.", ""},
      {5, "ignored", 65535, "5]:", "I cannot cope with filenames larger than 80 chars.", ""},
      {6, "anything", 65535, "6]:", "Directory not specified or does not exist.", ""},
      {21, "/bin/qwk2kyr", 65535, "21]:", "Incorrect number of arguments at program start.", "/bin/qwk2kyr"},
      {22, "MESSAGES.DAT", 65535, "22]:", "Number of messages exceeds 65535.  Restart at file ...", "MESSAGES.DAT"},
      {22, "", 0, "22]:", "Number of messages exceeds 0.  Restart at file ...", ""},
      {25, "", 65535, "25]:", "Insufficient free diskspace to convert file ...", ""},
      {26, "ignored", 65535, "26]:", "Not specified error.", "(You're on your own with this one...)"},
      {30, "ignored", 65535, "26]:", "Not specified error.", "(You're on your own with this one...)"},
      {-1, "ignored", 65535, "26]:", "Not specified error.", "(You're on your own with this one...)"},
      {1, long59, 65535, "1]:", "I cannot open file ...", long59},
      {1, long60, 65535, "1]:", "I cannot open file ...", ""},
  };
  for (const auto& c : cases) {
    const error_box_texts t = error_box_lines(c.code, c.detail, c.limit);
    EXPECT_EQ(t.first, heading_prefix + c.first) << "code " << c.code;
    EXPECT_EQ(t.second, c.second) << "code " << c.code;
    EXPECT_EQ(t.third, c.third) << "code " << c.code << " detail " << c.detail;
  }
}

TEST(ErrorMessage, TableIsStoredAsQuoted) {
  // The %u must come back unexpanded, because error_box_lines uses the entry as its format.
  EXPECT_STREQ(error_message(22), "Number of messages exceeds %u.  Restart at file ...");
  EXPECT_STREQ(error_message(17), "'Area' line not found or improper format in file ...");
  EXPECT_STREQ(error_message(18), "Incorrect FidoNet packet version (only version 2!) ...");
  EXPECT_STREQ(error_message(30), "Not specified error.");
}

// What the probe's screen must look like after fatal_error, cell by cell.
struct box_case {
  const char* name;
  int code;
  std::string detail;
  int rows;
  // Differs from code where fatal_error maps it: 22 ends with 0 and 30 with 26.
  int status;
  std::string lines[3];  // as they must stand in the box ("" = blank)
  std::uint8_t screen_attribute = 0x07;
  unsigned limit = 65535;
  bool reader = false;
};

// Paints in layers: background, box, then texts over the box's blanks. The box's numbers are
// repeated here, not shared with fatal_error.cc, so a changed constant there shows as a
// difference.
video_image expected_screen(const box_case& c) {
  video_image e;
  e.rows = c.rows;
  // Reader mode does not blank the screen, so the old background, '.' in 0x17, is expected to
  // survive around the box.
  e.cells.assign(static_cast<std::size_t>(c.rows * 80),
                 c.reader ? screen::cell{'.', 0x17} : screen::cell{' ', c.screen_attribute});
  auto put = [&](int r, int col, std::uint8_t ch, std::uint8_t a) {
    e.cells[static_cast<std::size_t>(r * 80 + col)] = screen::cell{ch, a};
  };
  // Rows 10 to 14 on a 25-row screen, 22 to 26 on one of 50.
  const int top = (c.rows - 5) / 2;
  for (int r = top; r < top + 5; ++r)
    for (int col = 9; col <= 69; ++col) {
      std::uint8_t ch = ' ';
      if (r == top) ch = col == 9 ? 0xD5 : col == 69 ? 0xB8 : 0xCD;
      else if (r == top + 4) ch = col == 9 ? 0xD4 : col == 69 ? 0xBE : 0xCD;
      else if (col == 9 || col == 69) ch = 0xB3;
      put(r, col, ch, 0x4F);
    }
  for (int i = 0; i < 3; ++i) {
    const std::string& text = c.lines[i];
    // Column 10 is the first inside the border and 29 is half of 59 rounded down. A text of 59
    // characters starts at 10 and ends at 68, just before the border.
    const int start = 10 + 29 - static_cast<int>(text.size()) / 2;
    for (std::size_t k = 0; k < text.size(); ++k)
      put(top + 1 + i, start + static_cast<int>(k), static_cast<std::uint8_t>(text[k]), i == 0 ? 0x4E : 0x4F);
  }
  e.cursor_row = c.rows - 3;
  e.cursor_col = 0;
  e.cursor_visible = true;
  return e;
}

test::run_result run_probe(const box_case& c, const std::string& video) {
  test::run_options o;
  // The probe takes these by position: code, detail, screen attribute, limit, reader flag.
  o.args = {std::to_string(c.code), c.detail, std::to_string(c.screen_attribute), std::to_string(c.limit),
            c.reader ? "1" : "0"};
  o.env["DOV_ROWS"] = std::to_string(c.rows);
  // An empty name removes the variable, so a value set in the tester's own environment does not
  // reach the probe.
  if (!video.empty()) o.env["DOV_VIDEO"] = video;
  else o.unset_env.push_back("DOV_VIDEO");
  return test::run(FATAL_PROBE, o);
}

void expect_same_screen(const video_image& got, const video_image& want, const char* name) {
  // Must match before the loop, which reads both images by the rows of want. A failed ASSERT
  // leaves this function only; the caller goes on.
  ASSERT_EQ(got.rows, want.rows) << name;
  EXPECT_EQ(got.cursor_row, want.cursor_row) << name;
  EXPECT_EQ(got.cursor_col, want.cursor_col) << name;
  EXPECT_EQ(got.cursor_visible, want.cursor_visible) << name;
  int wrong = 0;
  for (int r = 0; r < want.rows; ++r)
    for (int col = 0; col < 80; ++col) {
      const screen::cell g = got.at(r, col), w = want.at(r, col);
      // wrong grows only for cells that differ, and the first five are reported, so a shifted box
      // does not flood the log.
      if ((g.ch != w.ch || g.attr != w.attr) && ++wrong <= 5)
        ADD_FAILURE() << name << ": cell " << r << "," << col << " is " << int(g.ch) << "/" << std::hex
                      << int(g.attr) << ", want " << std::dec << int(w.ch) << "/" << std::hex << int(w.attr)
                      << std::dec << "\n  row: " << got.row_text(r) << "\n want: " << want.row_text(r);
    }
}

TEST(FatalError, BoxCellByCell) {
  // One slash and 58 letters make 59 characters, the longest detail shown; the next path is one
  // longer and must leave its line blank.
  const std::string path59 = "/" + std::string(58, 'd');
  const std::string path60 = "/" + std::string(59, 'e');
  const std::string unspecified[3] = {heading_prefix + "26]:", "Not specified error.",
                                      "(You're on your own with this one...)"};
  const box_case cases[] = {
      {"code 0", 0, "A.DAT", 25, 0, {heading_prefix + "0]:", "Normal ending", "A.DAT"}},
      {"code 4", 4, "ignored", 25, 4, {heading_prefix + "4]:", "I cannot allocate sufficient memory.", ""}},
      {"code 5", 5, "ignored", 50, 5,
       {heading_prefix + "5]:", "I cannot cope with filenames larger than 80 chars.", ""}},
      {"code 6", 6, "anything", 25, 6, {heading_prefix + "6]:", "Directory not specified or does not exist.", ""}},
      {"code 21", 21, "/usr/bin/qwk2kyr", 50, 21,
       {heading_prefix + "21]:", "Incorrect number of arguments at program start.", "/usr/bin/qwk2kyr"},
       0x1E},
      {"code 22", 22, "MESSAGES.DAT", 25, 0,
       {heading_prefix + "22]:", "Number of messages exceeds 65535.  Restart at file ...", "MESSAGES.DAT"}},
      {"code 22 limit 7", 22, "X", 50, 0,
       {heading_prefix + "22]:", "Number of messages exceeds 7.  Restart at file ...", "X"}, 0x07, 7},
      {"code 26", 26, "ignored", 25, 26, {unspecified[0], unspecified[1], unspecified[2]}},
      {"code 30", 30, "ignored", 50, 26, {unspecified[0], unspecified[1], unspecified[2]}},
      {"detail 59", 1, path59, 25, 1, {heading_prefix + "1]:", "I cannot open file ...", path59}},
      {"detail 60", 1, path60, 50, 1, {heading_prefix + "1]:", "I cannot open file ...", ""}},
      {"reader", 21, "/q", 25, 21,
       {heading_prefix + "21]:", "Incorrect number of arguments at program start.", "/q"}, 0x07, 65535, true},
  };
  for (const box_case& c : cases) {
    // A fresh directory for each case, so a probe that writes no file cannot pass on an earlier
    // case's image.
    test::scratch_dir dir;
    const test::run_result res = run_probe(c, dir / "screen.vid");
    EXPECT_EQ(res.status, c.status) << c.name;
    // With DOV_VIDEO set there is a screen, so fatal_error prints nothing here.
    EXPECT_EQ(res.err, "") << c.name;
    const auto got = read_video_file(dir / "screen.vid");
    ASSERT_TRUE(got.has_value()) << c.name;
    expect_same_screen(*got, expected_screen(c), c.name);
  }
}

TEST(FatalError, HeadingOfCode5StartsAtColumn16) {
  test::scratch_dir dir;
  box_case c{"code 5", 5, "", 25, 5, {}};
  run_probe(c, dir / "screen.vid");
  const auto got = read_video_file(dir / "screen.vid");
  ASSERT_TRUE(got.has_value());
  // The heading has 46 characters, so it starts 29 - 23 = 6 columns into the interior, which
  // begins at column 10. Row 11 is the one below the top border.
  EXPECT_EQ(got->at(11, 15).ch, ' ');
  EXPECT_EQ(got->at(11, 16).ch, 'S');
  EXPECT_EQ(got->at(11, 16).attr, 0x4E);
}

TEST(FatalError, WithoutScreenTheLinesGoToStandardError) {
  box_case c{"quiet", 21, "/x/qwk2kyr", 25, 21, {}};
  const test::run_result res = run_probe(c, "");
  EXPECT_EQ(res.status, 21);
  // The whole output is compared, so this also shows that nothing follows the three lines.
  EXPECT_EQ(res.err, heading_prefix + "21]:\nIncorrect number of arguments at program start.\n/x/qwk2kyr\n");
}

// A hint follows the whole path while both fit the box's line of 59
// characters; past that the short name stands for the path.
TEST(FatalError, DetailWithHintFitsTheLine) {
  const std::string hint = " (QWK: use Kyr2Rep)";  // 19 characters
  const struct {
    std::string path;
    std::string expected;
  } cases[] = {
      {"/m/Bat1Mail.Kyr", "/m/Bat1Mail.Kyr" + hint},
      {std::string(40, 'd'), std::string(40, 'd') + hint},      // 59 in all
      {std::string(41, 'd'), "BAT1MAIL.KYR" + hint},             // 60
  };
  // The path may have 59 - 19 = 40 characters; with 41 the short name replaces it, and the hint is
  // kept either way.
  for (const auto& c : cases) EXPECT_EQ(detail_with_hint(c.path, "BAT1MAIL.KYR", hint), c.expected) << c.path;
}

}  // namespace
}  // namespace dov
