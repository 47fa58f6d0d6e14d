#include "editor/rescue_copy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/e2e.h"

namespace dov::kwil {
namespace {

using test::read_text;
using test::scratch_dir;
using test::write_text;

// The copy lands in NAME.save in the reply's disk form; names taken
// already (an older rescue, a link) are passed over, never written.
TEST(RescueCopy, TakesTheFirstFreeNameAndLeavesOthersAlone) {
  scratch_dir dir;
  const std::string name = dir / "1.MSG";
  write_text(name, "old\r\n");
  rescue_result first = write_rescue_copy(name, "new\ntext");
  EXPECT_EQ(first.path, name + ".save");
  EXPECT_EQ(read_text(name + ".save"), "new\r\ntext");
  EXPECT_EQ(read_text(name), "old\r\n");

  ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (name + ".save.1").c_str()), 0);
  rescue_result second = write_rescue_copy(name, "again");
  EXPECT_EQ(second.path, name + ".save.2");
  EXPECT_EQ(read_text(name + ".save"), "new\r\ntext");
  EXPECT_FALSE(test::file_exists(dir / "elsewhere"));
  EXPECT_NE(rescue_note(name, second).find(name + ".save.2"), std::string::npos);
}

// Nowhere to write (the directory is gone): the note says why.
TEST(RescueCopy, ACopyThatCannotBeWrittenIsReported) {
  scratch_dir dir;
  const std::string name = dir / "gone/1.MSG";
  const rescue_result r = write_rescue_copy(name, "text");
  EXPECT_TRUE(r.path.empty());
  EXPECT_EQ(rescue_note(name, r),
            "The text was not saved, and " + name + ".save could not be written: No such file or directory");
}

}  // namespace
}  // namespace dov::kwil
