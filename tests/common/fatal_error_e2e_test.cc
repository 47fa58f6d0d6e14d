// The converters started with the wrong arguments end in the error box.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/video_file.h"
#include "tests/support/e2e.h"

namespace dov {
namespace {

std::string text_at(const video_image& v, int row, int col, int length) {
  return v.row_text(row).substr(static_cast<std::size_t>(col), static_cast<std::size_t>(length));
}

struct started {
  test::run_result result;
  std::optional<video_image> screen;
};

started start(const std::string& program, const test::scratch_dir& dir, int rows,
              const std::vector<std::string>& args = {}) {
  test::run_options o;
  o.cwd = dir.path();
  o.args = args;
  o.env["DOV_VIDEO"] = dir / "screen.vid";
  o.env["DOV_ROWS"] = std::to_string(rows);
  o.env["DOV_TICK_MS"] = "0";
  started s;
  s.result = test::run(test::bin(program), o);
  s.screen = read_video_file(dir / "screen.vid");
  return s;
}

TEST(WrongArgumentCount, EndsWithCode21Box) {
  for (const char* program : {"qwk2kyr", "kyr2rep"}) {
    for (int rows : {25, 50}) {
      SCOPED_TRACE(std::string(program) + " rows " + std::to_string(rows));
      test::scratch_dir dir;
      const started s = start(program, dir, rows, {"one", "two"});
      EXPECT_EQ(s.result.status, 21);
      ASSERT_TRUE(s.screen.has_value());
      const video_image& v = *s.screen;
      const int top = (rows - 5) / 2;
      EXPECT_EQ(text_at(v, top, 9, 61), "\xD5" + std::string(59, '\xCD') + "\xB8");
      EXPECT_EQ(text_at(v, top + 4, 9, 61), "\xD4" + std::string(59, '\xCD') + "\xBE");
      const std::string heading = "Sorry, it seems like something went wrong [21]:";
      EXPECT_EQ(text_at(v, top + 1, 10 + 29 - 23, 47), heading);
      EXPECT_EQ(v.at(top + 1, 16).attr, 0x4E);
      const std::string message = "Incorrect number of arguments at program start.";
      EXPECT_EQ(text_at(v, top + 2, 10 + 29 - 23, 47), message);
      EXPECT_EQ(v.at(top + 2, 16).attr, 0x4F);
      const std::string path = test::bin(program);
      if (path.size() <= 59)
        EXPECT_EQ(text_at(v, top + 3, 10 + 29 - static_cast<int>(path.size()) / 2, static_cast<int>(path.size())),
                  path);
      else
        EXPECT_EQ(text_at(v, top + 3, 10, 59), std::string(59, ' '));
      EXPECT_EQ(v.at(top + 3, 69).ch, 0xB3);
      EXPECT_EQ(v.at(top + 3, 69).attr, 0x4F);
      // Outside the box the screen is blank in the default colour.
      EXPECT_EQ(v.row_text(0), std::string(80, ' '));
      EXPECT_EQ(v.at(rows - 1, 79).attr, 0x07);
      EXPECT_EQ(v.cursor_row, rows - 3);
      EXPECT_EQ(v.cursor_col, 0);
      EXPECT_TRUE(v.cursor_visible);
    }
  }
}

TEST(WrongArgumentCount, ReaderMarkerMustBeAnOrdinaryFile) {
  test::scratch_dir dir;
  std::filesystem::create_directory(dir / "$$Active.Kyr");
  const started s = start("qwk2kyr", dir, 25);
  EXPECT_EQ(s.result.status, 21);
}

TEST(WrongArgumentCount, ReaderMarkerAvoidsCode21) {
  for (const char* program : {"qwk2kyr", "kyr2rep"}) {
    SCOPED_TRACE(program);
    test::scratch_dir dir;
    test::write_text(dir / "$$Active.Kyr", "");
    const started s = start(program, dir, 25, {"1", "2", "3", "4", "5", "6"});
    EXPECT_NE(s.result.status, 21);
    if (s.screen) {
      EXPECT_EQ(s.screen->row_text(12).find("[21]"), std::string::npos);
    }
  }
}

TEST(WrongArgumentCount, QuietRunReportsOnStandardError) {
  test::scratch_dir dir;
  test::run_options o;
  o.cwd = dir.path();
  o.unset_env = {"DOV_VIDEO"};
  o.argv0 = "qwk2kyr";  // as a shell gives it; the detail is still the whole path
  const test::run_result r = test::run(test::bin("qwk2kyr"), o);
  EXPECT_EQ(r.status, 21);
  EXPECT_EQ(r.err, "Sorry, it seems like something went wrong [21]:\n"
                   "Incorrect number of arguments at program start.\n" +
                       (test::bin("qwk2kyr").size() <= 59 ? test::bin("qwk2kyr") : std::string()) + "\n");
}

}  // namespace
}  // namespace dov
