/*
 * Checks how the argument vector becomes a converter_args and the matching fields of run(). The
 * fixture moves into a scratch directory and resets run(), because read_converter_args looks for
 * the marker file in the current directory and writes its result to shared state. Each row of a
 * table then goes through read(), which builds argc and argv as a starter would, and both the
 * returned value and run() are compared.
 */
#include "common/converter_args.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/run_state.h"
#include "platform/process.h"
#include "tests/support/e2e.h"

namespace dov {
namespace {

// Runs the reader in a scratch directory, optionally holding the reader's
// marker file (or a directory of that name).
class ConverterArgs : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    run() = run_state{};
  }
  // The working directory is restored here, before dir_ is destroyed, so the process is not
  // standing in the scratch directory when that happens.
  void TearDown() override { std::filesystem::current_path(old_cwd_); }

  converter_args read(converter_kind kind, std::vector<std::string> args) {
    // The added path makes argc one more than the arguments given, so seven of them reach the
    // vector branch with argc 8.
    args.insert(args.begin(), "/opt/dov/qwk2kyr");
    std::vector<const char*> argv;
    // The pointers refer to the strings in args, which must not change size from here on.
    for (const auto& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    return read_converter_args(static_cast<int>(args.size()), argv.data(), kind);
  }

  test::scratch_dir dir_;
  std::filesystem::path old_cwd_;
};

TEST_F(ConverterArgs, SevenArguments) {
  // 134 characters in all, well past a 79-character field.
  const std::string long_source = "/" + std::string(120, 's') + "/Messages.Dat";
  struct {
    const char* name;
    converter_kind kind;
    std::vector<std::string> args;
    std::string source;
    char node;
    std::uint16_t append, read, attribute, limit;
    // The low byte of the attribute: 65535 gives 0xFF and 300 gives 44.
    std::uint8_t run_attribute;
  } cases[] = {
      {"qwk2kyr reads 1 2 4 5 6 7", converter_kind::qwk2kyr, {"/q/MESSAGES.DAT", "B", "3", "1", "1", "23", "100"},
       "/q/MESSAGES.DAT", 'B', 1, 1, 23, 100, 23},
      {"kyr2rep reads 1 2 6 only", converter_kind::kyr2rep, {"/r/*.Msg", "C", "3", "1", "1", "23", "100"},
       "/r/*.Msg", 'C', 0, 0, 23, 65535, 23},
      {"decimal reading", converter_kind::qwk2kyr, {"x", "Zed", "0", " +1", "2x", "-1", "70000"},
       "x", 'Z', 1, 2, 65535, 4464, 0xFF},
      {"no digits read as 0", converter_kind::qwk2kyr, {"x", "1", "", "", "junk", "", ""}, "x", '1', 0, 0, 0, 0, 0},
      {"attribute kept in 16 bits, used as a byte", converter_kind::kyr2rep, {"x", "9", "0", "0", "0", "300", "0"},
       "x", '9', 0, 0, 300, 65535, 300 & 0xFF},
      {"empty node argument keeps 1", converter_kind::qwk2kyr, {"x", "", "0", "0", "0", "7", "5"}, "x", '1', 0, 0, 7, 5,
       7},
      {"a node that cannot name a file is 1", converter_kind::other, {"x", "/", "0", "0", "0", "7", "5"}, "x", '1', 0, 0,
       7, 5, 7},
      {"the further converters read as qwk2kyr", converter_kind::other, {"a.ans", "C", "3", "1", "1", "23", "100"},
       "a.ans", 'C', 1, 1, 23, 100, 23},
      {"long source kept whole", converter_kind::qwk2kyr, {long_source, "1", "0", "0", "0", "7", "65535"},
       long_source, '1', 0, 0, 7, 65535, 7},
  };
  for (const auto& c : cases) {
    run() = run_state{};
    const converter_args a = read(c.kind, c.args);
    EXPECT_EQ(a.program_path, process::own_path()) << c.name;
    EXPECT_EQ(a.source, c.source) << c.name;
    EXPECT_EQ(a.node, c.node) << c.name;
    // Stays 0 even in the rows whose third argument is "3", as that argument is not stored.
    EXPECT_EQ(a.sort_order, 0) << c.name;
    EXPECT_EQ(a.append, c.append) << c.name;
    EXPECT_EQ(a.read, c.read) << c.name;
    EXPECT_EQ(a.screen_attribute, c.attribute) << c.name;
    EXPECT_EQ(a.message_limit, c.limit) << c.name;
    EXPECT_FALSE(a.started_by_reader) << c.name;
    EXPECT_EQ(run().screen_attribute, c.run_attribute) << c.name;
    EXPECT_EQ(run().message_limit, c.limit) << c.name;
    EXPECT_FALSE(run().started_by_reader) << c.name;
  }
}

TEST_F(ConverterArgs, ReaderModeIgnoresAnyOtherCount) {
  // Without the marker these counts would end in fatal_error, which exits the test program itself.
  test::write_text(dir_ / "$$Active.Kyr", "");
  struct {
    converter_kind kind;
    std::size_t count;
    std::uint16_t attribute;
  } cases[] = {
      {converter_kind::qwk2kyr, 0, 0x07}, {converter_kind::qwk2kyr, 6, 0x07}, {converter_kind::qwk2kyr, 8, 0x07},
      {converter_kind::kyr2rep, 0, 0x0B}, {converter_kind::kyr2rep, 1, 0x0B},
      {converter_kind::other, 0, 0x07},
  };
  for (const auto& c : cases) {
    run() = run_state{};
    // The arguments are all "9", so one that was read by mistake would show in the source, node or
    // limit checks below.
    const converter_args a = read(c.kind, std::vector<std::string>(c.count, "9"));
    EXPECT_TRUE(a.started_by_reader) << c.count;
    EXPECT_EQ(a.source, "") << c.count;
    EXPECT_EQ(a.node, '1') << c.count;
    EXPECT_EQ(a.append, 0) << c.count;
    EXPECT_EQ(a.read, 0) << c.count;
    EXPECT_EQ(a.screen_attribute, c.attribute) << c.count;
    EXPECT_EQ(a.message_limit, 65535) << c.count;
    EXPECT_TRUE(run().started_by_reader);
    EXPECT_EQ(run().screen_attribute, c.attribute);
    EXPECT_EQ(run().message_limit, 65535);
  }
}

TEST_F(ConverterArgs, ReaderMarkerNameIgnoresLetterCase) {
  test::write_text(dir_ / "$$ACTIVE.KYR", "");
  const converter_args a = read(converter_kind::kyr2rep, {});
  EXPECT_TRUE(a.started_by_reader);
  // 0x0B differs from the field's default of 0x07, so it shows that the reader branch set it.
  EXPECT_EQ(a.screen_attribute, 0x0B);
}

}  // namespace
}  // namespace dov
