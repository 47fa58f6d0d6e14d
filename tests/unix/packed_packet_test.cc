// A packed QWK packet, zip or ARJ, converts to the mailbag its unpacked
// files give; a damaged one stops with code 2 and leaves everything as it
// was. The private directory never outlives the run.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/damage/damage_support.h"
#include "tests/support/e2e.h"

namespace dov {
namespace {

namespace fs = std::filesystem;

const std::string sample_dir = test::source_path("examples/sample-packet");

std::vector<std::string> sample_files() { return test::list_dir(sample_dir); }

// The sample packet's files in `dir`, all written at one fixed time: the
// bulletins' dates come from their files, and an archive keeps the time.
void copy_sample_into(const std::string& dir) {
  fs::create_directories(dir);
  // One time for the whole test process: the reference packet and the
  // packed ones must not fall on two sides of a minute.
  static const auto written = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
  for (const std::string& name : sample_files()) {
    fs::copy_file(sample_dir + "/" + name, dir + "/" + name);
    fs::last_write_time(dir + "/" + name, std::chrono::floor<std::chrono::minutes>(written));
  }
}

// Packs the sample packet with a Unix archiver: `command` before the
// archive's name, the member names after it.
void pack_sample(const std::vector<std::string>& command, const std::string& archive,
                 const std::vector<std::string>& members = sample_files()) {
  test::scratch_dir staged;
  copy_sample_into(staged.path());
  test::run_options o;
  o.cwd = staged.path();
  o.args.assign(command.begin() + 1, command.end());
  o.args.push_back(archive);
  o.args.insert(o.args.end(), members.begin(), members.end());
  const test::run_result r = test::run(command.front(), o);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
}

bool private_directory_left(const std::string& dir) {
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind(".DOV-", 0) == 0) return true;
  return false;
}

// Without a screen of its own, so a fatal error's lines come on standard
// error and nothing but the conversion's files is written.
test::run_result convert(const std::string& dir, const std::string& source) {
  test::run_options o;
  o.cwd = dir;
  o.args = test::converter_args(source);
  o.unset_env = {"DOV_VIDEO"};
  return test::run(test::bin("qwk2kyr"), o);
}

test::dir_snapshot without(test::dir_snapshot s, const std::string& name) {
  s.erase(name);
  return s;
}

class PackedPacket : public ::testing::Test {
 protected:
  // The reference: the unpacked packet in a directory of its own beside
  // the mailbag, as the private directory is.
  void SetUp() override {
    copy_sample_into(plain_ / "PKT");
    const test::run_result r = convert(plain_.path(), "PKT/MESSAGES.DAT");
    ASSERT_EQ(r.status, 0) << r.err;
    mailbag_ = test::snapshot(plain_.path());
    ASSERT_TRUE(mailbag_.count("BAT1MAIL.KYR"));
  }

  test::scratch_dir plain_;
  test::dir_snapshot mailbag_;  // what the unpacked packet gives
};

TEST_F(PackedPacket, ZipAndArjGiveTheMailbagOfTheUnpackedPacket) {
  struct packed_case {
    const char* what;
    std::vector<std::string> pack;
    const char* name;  // the signature counts, not the name
  };
  const packed_case cases[] = {
      {"zip", {"/usr/bin/zip", "-q"}, "BOARD.QWK"},
      {"arj", {"/usr/bin/arj", "a", "-y"}, "board"},
      {"zip named .arj", {"/usr/bin/zip", "-q"}, "Board.Arj"},
  };
  for (const packed_case& c : cases) {
    SCOPED_TRACE(c.what);
    test::scratch_dir work;
    test::scratch_dir out;
    const std::string staged = out / "packet.pkd";
    pack_sample(c.pack, staged);
    fs::copy_file(staged, work / c.name);
    const std::string archive_bytes = test::read_text(work / c.name);

    const test::run_result r = convert(work.path(), c.name);
    ASSERT_EQ(r.status, 0) << r.err;
    const test::dir_snapshot after = test::snapshot(work.path());
    EXPECT_EQ(test::differences(mailbag_, without(after, c.name)), "");
    EXPECT_EQ(test::read_text(work / c.name), archive_bytes);
    EXPECT_FALSE(private_directory_left(work.path()));
  }
}

TEST_F(PackedPacket, DamagedZipEndsWithCode2AndChangesNothing) {
  test::scratch_dir out;
  pack_sample({"/usr/bin/zip", "-q"}, out / "BOARD.QWK");
  const std::string good = test::read_text(out / "BOARD.QWK");
  const std::size_t data = good.find("MESSAGES.DAT") + 40;  // inside its deflated bytes
  std::string flipped = good;
  flipped[data] = static_cast<char>(flipped[data] ^ 0x5A);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"cut short", good.substr(0, good.size() / 2)},
      {"a byte of the messages changed", flipped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::scratch_dir work;
    test::write_text(work / "BOARD.QWK", c.bytes);
    test::write_text(work / "USER1.KYR", "an older mailbag");
    const test::dir_snapshot before = test::snapshot(work.path());
    const test::run_result r =
        convert(work.path(), "BOARD.QWK");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("BOARD.QWK"), std::string::npos) << r.err;
    EXPECT_EQ(test::differences(before, test::snapshot(work.path())), "");
    EXPECT_FALSE(private_directory_left(work.path()));
  }
}

// The message limit stops a packed packet's run: the box names the packed
// packet to convert again (its private directory is gone), and it is kept.
TEST_F(PackedPacket, MessageLimitNamesThePackedPacket) {
  test::scratch_dir work;
  pack_sample({"/usr/bin/zip", "-q"}, work / "BOARD.QWK");
  const std::string archive_bytes = test::read_text(work / "BOARD.QWK");
  test::run_options o;
  o.cwd = work.path();
  o.args = {"BOARD.QWK", "1", "0", "0", "0", "7", "3"};
  o.unset_env = {"DOV_VIDEO"};
  const test::run_result r = test::run(test::bin("qwk2kyr"), o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Number of messages exceeds 3."), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("BOARD.QWK"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(".DOV-"), std::string::npos) << r.err;
  EXPECT_EQ(test::read_text(work / "BOARD.QWK"), archive_bytes);
  EXPECT_FALSE(private_directory_left(work.path()));
}

// The road a user takes: the menu, the picker (which lists the packed
// packet), the three questions, and Qwk2Kyr started in the menu's place.
TEST_F(PackedPacket, ChosenInTheMenusPickerConvertsThroughDov) {
  test::scratch_dir work;
  test::scratch_dir aside;  // screen and keys, so the mail directory holds only what the run writes
  pack_sample({"/usr/bin/zip", "-q"}, work / "BOARD.QWK");
  test::write_text(aside / "keys", "\"3\" Enter \"B\" Enter Enter Enter Enter\n");
  test::run_options o;
  o.cwd = work.path();
  o.env["DOV_VIDEO"] = aside / "screen.vid";
  o.env["DOV_KEYS"] = aside / "keys";
  const test::run_result r = test::run(test::bin("dov"), o);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(test::differences(mailbag_, without(test::snapshot(work.path()), "BOARD.QWK")), "");
  EXPECT_FALSE(private_directory_left(work.path()));
}

// Ended by a signal halfway: an unpacker of the DOS name on PATH (found
// before the Unix one) unpacks, then sends its parent SIGTERM while it
// waits.
TEST_F(PackedPacket, EndedBySignalStillRemovesThePrivateDirectory) {
  test::scratch_dir work, bin;
  pack_sample({"/usr/bin/zip", "-q"}, work / "BOARD.QWK");
  test::write_text(bin / "PKUNZIP", "#!/bin/sh\n/usr/bin/unzip -qq -o \"$2\" && kill -TERM $PPID\n");
  fs::permissions(bin / "PKUNZIP", fs::perms::owner_all);
  test::run_options o;
  o.cwd = work.path();
  o.args = test::converter_args("BOARD.QWK");
  o.unset_env = {"DOV_VIDEO"};
  o.env["PATH"] = bin.path() + ":/usr/bin:/bin";
  const test::run_result r = test::run(test::bin("qwk2kyr"), o);
  EXPECT_EQ(r.status, 128 + SIGTERM) << r.err;
  EXPECT_FALSE(private_directory_left(work.path()));
  EXPECT_FALSE(test::file_exists(work / "BAT1MAIL.KYR"));
}

// A member that is a link (a bulletin pointing at a file of the user's)
// used to be read into the mailbag; a directory or pipe is no packet file
// either. Code 2 naming the packet, nothing written, the unpacked files
// gone.
TEST_F(PackedPacket, MemberThatIsNoOrdinaryFileIsCode2AndGoes) {
  test::scratch_dir out;
  const std::string secret = out / "secret.txt";
  test::write_text(secret, "the user's own file\r\n");
  const struct {
    const char* what;
    std::string member;
  } cases[] = {{"link to a file", "BLT-9"}, {"directory", "SUB"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::scratch_dir staged, work;
    copy_sample_into(staged.path());
    if (std::string(c.what) == "directory") {
      fs::create_directories(staged / c.member);
    } else {
      fs::create_symlink(secret, staged / c.member);
    }
    test::run_options o;
    o.cwd = staged.path();
    o.args = {"-q", "-y", "-r", work / "BOARD.QWK"};
    for (const std::string& name : test::list_dir(staged.path())) o.args.push_back(name);
    ASSERT_EQ(test::run("/usr/bin/zip", o).status, 0);
    const test::dir_snapshot before = test::snapshot(work.path());
    const test::run_result r = convert(work.path(), "BOARD.QWK");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("BOARD.QWK"), std::string::npos) << r.err;
    EXPECT_EQ(test::differences(before, test::snapshot(work.path())), "");
    EXPECT_FALSE(private_directory_left(work.path()));
    EXPECT_EQ(test::read_text(secret), "the user's own file\r\n");
  }
}

// A packet whose archive is sound but lacks a file stops later, in the
// packet reader, and the private directory still goes.
TEST_F(PackedPacket, LaterFatalErrorStillRemovesThePrivateDirectory) {
  test::scratch_dir work;
  pack_sample({"/usr/bin/zip", "-q"}, work / "BOARD.QWK", {"MESSAGES.DAT"});
  const test::run_result r =
      convert(work.path(), "BOARD.QWK");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Control.Dat"), std::string::npos) << r.err;
  EXPECT_FALSE(private_directory_left(work.path()));
}

}  // namespace
}  // namespace dov
