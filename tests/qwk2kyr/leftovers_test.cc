// What is left of a packet is deleted where the packet lies, and only its
// own: the user's files of the same names beside the mailbag, other
// boards' packets and the packed packet itself stay, whatever CONTROL.DAT
// names as its menu and goodbye files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/qwk2kyr/qwk2kyr_run.h"
#include "tests/support/qwk_fixture.h"

namespace dov::test {
namespace {

// A packet whose menu and goodbye lines name `menu` and `goodbye`, with a
// door index and a pointer file beside it.
qwk_packet packet_naming(const std::string& menu, const std::string& goodbye) {
  qwk_packet p;
  p.control.menu_file = menu;
  p.control.goodbye_file = goodbye;
  qwk_message m;
  m.body = qwk_body({"Text"});
  p.messages = {m};
  p.files = {{"000.NDX", "index", {}}, {"LAST.PTR", "pointer", {}}};
  return p;
}

// The user's own files in the mail directory.
const std::vector<std::string> users_files = {"thesis.ndx", "Notes.Ptr", "NOTES.TXT", "OTHERBBS.REP", "OLD.QWK",
                                              "12.MSG"};

void write_users_files(scratch_dir& mail) {
  for (const std::string& name : users_files) write_text(mail / name, "the user's " + name);
}

void expect_users_files_kept(scratch_dir& mail) {
  for (const std::string& name : users_files) EXPECT_EQ(read_text(mail / name), "the user's " + name) << name;
  for (const char* name : {"NO.NDX", "NO.PNT", "NO.PTR"}) EXPECT_FALSE(file_exists(mail / name)) << name;
}

TEST(Leftovers, PacketInAnotherDirectoryLeavesTheMailDirectoryAlone) {
  for (const auto& [menu, goodbye] : {std::pair{"NOTES.TXT", "OTHERBBS.REP"}, std::pair{"OLD.QWK", "12.MSG"}}) {
    SCOPED_TRACE(std::string(menu) + " / " + goodbye);
    scratch_dir mail;
    write_users_files(mail);
    std::filesystem::create_directories(mail / "pk");
    write_packet(mail / "pk", packet_naming(menu, goodbye));
    const qwk_run r = run_qwk2kyr(mail.path(), qwk_args("pk/MESSAGES.DAT"));
    ASSERT_EQ(r.result.status, 0) << r.result.err;
    expect_users_files_kept(mail);
    EXPECT_EQ(list_dir(mail / "pk"), std::vector<std::string>{}) << "the packet's own leftovers go";
  }
}

TEST(Leftovers, PackedPacketIsKeptWhateverItsGoodbyeLineNames) {
  const char* zip = "/usr/bin/zip";
  if (!std::filesystem::exists(zip)) GTEST_SKIP() << "zip is not installed";
  scratch_dir mail;
  write_users_files(mail);
  scratch_dir unpacked;
  write_packet(unpacked.path(), packet_naming("thesis.ndx", "BOARD.QWK"));
  run_options z;
  z.cwd = unpacked.path();
  z.args = {"-q", mail / "BOARD.QWK", "CONTROL.DAT", "MESSAGES.DAT", "000.NDX", "LAST.PTR"};
  ASSERT_EQ(run(zip, z).status, 0);
  const std::string packed = read_text(mail / "BOARD.QWK");
  const qwk_run r = run_qwk2kyr(mail.path(), qwk_args("BOARD.QWK"));
  ASSERT_EQ(r.result.status, 0) << r.result.err;
  expect_users_files_kept(mail);
  EXPECT_EQ(read_text(mail / "BOARD.QWK"), packed);
}

TEST(Leftovers, PacketInTheMailDirectoryTakesOnlyItsOwn) {
  scratch_dir mail;
  write_users_files(mail);
  qwk_packet p = packet_naming("DOOR.MNU", "OTHERBBS.REP");
  p.files.push_back({"DOOR.MNU", "menu", {}});
  write_packet(mail.path(), p);
  const qwk_run r = run_qwk2kyr(mail.path(), qwk_args("MESSAGES.DAT"));
  ASSERT_EQ(r.result.status, 0) << r.result.err;
  // DOS packets were unpacked beside the mailbag: there the leftovers are
  // the packet's, and go (the user's thesis.ndx with them, as it matches).
  for (const char* gone : {"000.NDX", "LAST.PTR", "DOOR.MNU", "thesis.ndx", "Notes.Ptr"})
    EXPECT_FALSE(file_exists(mail / gone)) << gone;
  for (const char* kept : {"OTHERBBS.REP", "OLD.QWK", "12.MSG", "NOTES.TXT"}) EXPECT_TRUE(file_exists(mail / kept)) << kept;
  for (const char* name : {"NO.NDX", "NO.PNT", "NO.PTR"}) EXPECT_FALSE(file_exists(mail / name)) << name;
}

}  // namespace
}  // namespace dov::test
