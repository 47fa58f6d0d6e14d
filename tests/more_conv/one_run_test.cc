// One run at a time: while another run holds the directory a converter
// writes in, ReFlag, Esc2Txt and UnPost stop with code 23 and change
// nothing. The other run is flock(1) holding the directory while it starts
// the converter.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/damage/damage_support.h"
#include "tests/support/e2e.h"

namespace dov {
namespace {

constexpr const char* flock_program = "/usr/bin/flock";

TEST(OneRunAtATime, ABusyDirectoryIsCode23WithNothingChanged) {
  if (!std::filesystem::exists(flock_program)) GTEST_SKIP() << "flock(1) is needed";
  struct {
    const char* converter;
    const char* source;
  } cases[] = {{"reflag", "MAIL1IDX.KYR"}, {"esc2txt", "WELCOME.ANS"}, {"unpost", "*"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.converter);
    test::scratch_dir dir;
    test::write_text(dir / "MAIL1IDX.KYR", std::string(12, '\0'));
    test::write_text(dir / "WELCOME.ANS", "hello\r\n");
    test::write_text(dir / "Response.Kyr", "");
    const test::dir_snapshot before = test::snapshot(dir.path());
    test::run_options o;
    o.cwd = dir.path();
    o.args = {"--nonblock", dir.path(), test::bin(c.converter), c.source, "1", "0", "1", "1", "7", "65535"};
    const test::run_result r = test::run(flock_program, o);
    EXPECT_EQ(r.status, 23) << r.err;
    EXPECT_NE(r.err.find(dir.path()), std::string::npos) << r.err;
    EXPECT_EQ(test::differences(before, test::snapshot(dir.path())), "");
    EXPECT_EQ(test::list_dir(dir.path()), (std::vector<std::string>{"MAIL1IDX.KYR", "Response.Kyr", "WELCOME.ANS"}));
  }
}

}  // namespace
}  // namespace dov
