// Runs of ReFlag, Esc2Txt and UnPost that cannot finish change nothing:
// another run holding the directory, a write that fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kyr2rep/reply_fixture.h"
#include "kyr2rep/reply_reader.h"
#include "kyr2rep/reply_writer.h"
#include "qwk2kyr/mailbag_format.h"
#include "tests/damage/damage_support.h"
#include "tests/support/e2e.h"

namespace dov {
namespace {

constexpr const char* flock_program = "/usr/bin/flock";

// While another run holds the directory a converter writes in, it stops
// with code 23. The other run is flock(1), holding the directory while it
// starts the converter.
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

// A reply message file of the board MYBBS holding one reply with `text`.
std::string message_file(const std::string& text) {
  kyr2rep::fixture::reply_entry entry;
  const kyr2rep::reply_record record = kyr2rep::parse_reply_record(kyr2rep::fixture::response_record(entry));
  const qwk_block::bytes first = kyr2rep::first_block("MYBBS");
  return std::string(first.begin(), first.end()) +
         kyr2rep::reply_blocks(record, "JANE DOE", text, kyr2rep::build_trailer("x", {}, "MYBBS", "1.00"), 77, {});
}

// Every file larger than 2 KiB cannot be written (SIGXFSZ ignored, so the
// write fails instead of ending the program): code 3 with the file's name,
// and the directory as it was, an extended file cut back.
TEST(FailedWrite, Code3AndNothingChanged) {
  const std::string lines = [] {
    std::string text;
    for (int i = 0; i < 60; ++i) text += "line " + std::to_string(i) + std::string(60, '.') + "\r\n";
    return text;
  }();
  std::string index;
  for (std::uint16_t n = 1; n <= 200; ++n) {
    const auto record = qwk::encode_index({n, 0, 0, 0, 0});
    index.append(reinterpret_cast<const char*>(record.data()), record.size());
  }
  struct {
    const char* name;
    const char* converter;
    std::vector<std::string> args;
    const char* detail;
  } cases[] = {
      {"reflag", "reflag", {"MAIL1IDX.KYR", "1", "0", "0", "1", "7", "65535"}, "MAIL1IDX.KYR"},
      {"esc2txt, new", "esc2txt", {"BIG.ANS", "1", "0", "0", "0", "7", "65535"}, "BIG.TXT"},
      {"esc2txt, appended", "esc2txt", {"OLD.ANS", "1", "0", "1", "0", "7", "65535"}, "OLD.TXT"},
      {"unpost", "unpost", {"MYBBS", "1", "0", "0", "0", "7", "65535"}, "Response.Kyr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::scratch_dir dir;
    test::write_text(dir / "MAIL1IDX.KYR", index);
    test::write_text(dir / "BIG.ANS", lines);
    test::write_text(dir / "OLD.ANS", lines);
    test::write_text(dir / "OLD.TXT", std::string(1500, 'o'));
    // 13 records: one more passes the limit (the packet must stay below it
    // for the archiver).
    test::write_text(dir / "RESPONSE.KYR",
                     kyr2rep::fixture::response_file(std::vector<kyr2rep::fixture::reply_entry>(13)));
    test::write_text(dir / "MYBBS.MSG", message_file("Hello\r\n"));
    test::run_options zip;
    zip.cwd = dir.path();
    zip.args = {"-q", "-m", "MYBBS.REP", "MYBBS.MSG"};
    ASSERT_EQ(test::run("/usr/bin/zip", zip).status, 0);
    const test::dir_snapshot before = test::snapshot(dir.path());
    const std::vector<std::string> names = test::list_dir(dir.path());

    test::run_options o;
    o.cwd = dir.path();
    o.args = {"-c", "trap '' XFSZ; ulimit -f 4; exec \"$0\" \"$@\"", test::bin(c.converter)};
    o.args.insert(o.args.end(), c.args.begin(), c.args.end());
    const test::run_result r = test::run("/bin/sh", o);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find(c.detail), std::string::npos) << r.err;
    EXPECT_EQ(test::differences(before, test::snapshot(dir.path())), "");
    EXPECT_EQ(test::list_dir(dir.path()), names);
  }
}

}  // namespace
}  // namespace dov
