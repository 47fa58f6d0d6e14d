// Kyr2Rep run in scratch directories with the real archivers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/reply_fixture.h"
#include "platform/video_file.h"
#include "tests/support/e2e.h"

namespace dov {
namespace {

namespace fx = dov::fixture;
namespace fs = std::filesystem;

// Byte that ends a line in the packed message file. In the expected bodies below, a reply text
// "Hello there\r\n" becomes "Hello there " and this byte, so CR and LF give way to a blank and one
// 0xE3.
const std::string E3 = "\xE3";
constexpr std::size_t block = 128;

// Fills with blanks up to n characters but also cuts a longer string down to n. An expected body
// must therefore fit one block of 128 characters, or its end would be missing from the comparison.
std::string pad(const std::string& s, std::size_t n = block) {
  std::string out = s;
  out.resize(n, ' ');
  return out;
}

// Looks in three fixed directories and does not read the PATH variable, so the answer does not
// depend on the environment the test is started with.
bool on_path(const char* program) {
  for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"}) {
    if (fs::exists(std::string(dir) + "/" + program)) return true;
  }
  return false;
}

struct reply {
  fx::reply_entry entry;
  // With std::nullopt the entry is still listed in Response.Kyr but no text file is written, which
  // is how a test makes a reply whose text is missing.
  std::optional<std::string> text;  // no file when empty
};

// A mail directory with a mailbag of `board` and the reader's replies, and a
// working directory where the message file and the packet are made.
struct reply_setup {
  test::scratch_dir scratch;
  std::string mail;  // ends with '/'
  std::string work;

  // An empty work_name makes both directories one: work is then mail without its final slash.
  // Creating the same directory a second time is no error, so both calls can stay unconditional.
  explicit reply_setup(const std::string& mail_name = "mail", const std::string& work_name = "work") {
    mail = scratch / mail_name + "/";
    work = work_name.empty() ? mail.substr(0, mail.size() - 1) : scratch / work_name;
    fs::create_directories(mail);
    fs::create_directories(work);
  }
  // Writes the two files of node 1 that the program needs beside the replies. The digit 1 in both
  // names matches the default node argument of run(); another node would look for other names.
  void bag(const std::string& board, const fx::user_entry& user = {}) const {
    test::write_text(mail + "User1.Kyr", fx::user_file(user));
    test::write_text(mail + "Bat1Mail.Kyr", fx::mailbag_file(board, "The Test Board"));
  }
  // Lists the entries in the order given and names each text after its entry's number, not its
  // place in the list. A good run deletes Response.Kyr and the packed texts such as 1.MSG, so a
  // test calls this again before its second run and may reuse number 1.
  void replies(const std::vector<reply>& list) const {
    std::vector<fx::reply_entry> entries;
    for (const reply& r : list) {
      entries.push_back(r.entry);
      if (r.text) test::write_text(mail + std::to_string(r.entry.number) + ".MSG", *r.text);
    }
    test::write_text(mail + "Response.Kyr", fx::response_file(entries));
  }
  void config(const std::string& text) const { test::write_text(work + "/Config.Kyr", text); }

  // Runs the program in the work directory with the full set of seven arguments. A relative source
  // such as "*.Msg" is therefore resolved against work, while the default mask carries the path of
  // the mail directory.
  test::run_result run(std::map<std::string, std::string> env = {}, const std::string& source = "",
                       const std::string& node = "1") const {
    test::run_options o;
    o.cwd = work;
    o.args = {source.empty() ? mail + "*.Msg" : source, node, "0", "0", "0", "7", "65535"};
    o.env = std::move(env);
    return test::run(test::bin("kyr2rep"), o);
  }
};

fx::reply_entry entry(std::uint16_t number, const std::string& to, const std::string& subject,
                    std::uint16_t conference = 1) {
  fx::reply_entry s;
  s.number = number;
  s.to = to;
  s.subject = subject;
  s.conference = conference;
  // Fixed so that the packed header can be compared byte for byte: it has to come out as
  // "12-20-26" and "19:30" in expected_reply, the seconds being dropped.
  s.date = "20 Dec 26  19:30:00";
  return s;
}

// The member of a zip packet, read with the real unzip.
std::string unzip_member(const std::string& packet, const std::string& member) {
  test::run_options o;
  o.args = {"-p", packet, member};
  return test::run("/usr/bin/unzip", o).out;
}

std::string unzip_list(const std::string& packet) {
  test::run_options o;
  o.args = {"-l", packet};
  return test::run("/usr/bin/unzip", o).out;
}

// The lines added after the text of a reply: a line end, the tear line, and a line ending in the
// board's identifier. Because MYBBS is written into it, this constant fits that board alone; the
// test with other boards compares pieces of the file instead.
const std::string default_trailer = E3 + "--- DOV 1.00" + E3 + " \xFE K Y R \xFE 'One-for-All'! (MYBBS)" + E3;

// Header, one body block and the trailer of a reply from JANE DOE dated
// 12-20-26 19:30 in conference `conference`.
std::string expected_reply(const std::string& to, const std::string& subject, const std::string& body,
                           char conference) {
  // The fields add up to one block: 1 + 7 + 8 + 5 + 25 + 25 + 25 + 12 + 8 + 6 + 1 + 1 + 4 = 128.
  // The "3" counts the blocks of the reply, header included. The conference appears twice, as a
  // digit at offset 1 and as a raw byte at offset 123; the digit is made by adding to '0', so
  // conferences 0 to 9 can be expressed.
  std::string header = " " + pad(std::string(1, static_cast<char>('0' + conference)), 7) + "12-20-26" + "19:30" +
                       pad(to, 25) + pad("JANE DOE", 25) + pad(subject, 25) + pad("", 12) + pad("0", 8) +
                       pad("3", 6) + "\xE1" + std::string(1, conference) + "    ";
  // Body and trailer each take a block of their own, so the trailer starts on a block boundary
  // even after a short body.
  return header + pad(body) + pad(default_trailer);
}

TEST(NewPacket, ZipHoldsTheMessageFileBlockByBlock) {
  reply_setup r;
  r.bag("MYBBS");
  r.replies({{entry(1, "SAM SYSOP", "Re: hi"), "Hello there\r\n"}, {entry(2, "ALL", "News", 2), "Line one\r\n"}});
  const test::run_result result = r.run();
  ASSERT_EQ(result.status, 0) << result.err;

  const std::string packet = r.work + "/MYBBS.REP";
  ASSERT_TRUE(test::file_exists(packet));
  EXPECT_NE(unzip_list(packet).find("MYBBS.MSG"), std::string::npos);
  // The message file opens with one block holding the board's identifier; the replies follow in
  // the order of Response.Kyr.
  const std::string expected = pad("MYBBS") + expected_reply("SAM SYSOP", "Re: hi", "Hello there " + E3, 1) +
                               expected_reply("ALL", "News", "Line one " + E3, 2);
  EXPECT_EQ(unzip_member(packet, "MYBBS.MSG"), expected);

  // The archiver moved the message file; the reader's reply files are gone.
  EXPECT_FALSE(test::file_exists(r.work + "/MYBBS.MSG"));
  EXPECT_FALSE(test::file_exists(r.mail + "Response.Kyr"));
  EXPECT_FALSE(test::file_exists(r.mail + "1.MSG"));
  EXPECT_FALSE(test::file_exists(r.mail + "2.MSG"));
  // A run uses up the replies, not the mailbag: the user file and the mailbag have to survive so
  // that further replies can be packed later.
  EXPECT_TRUE(test::file_exists(r.mail + "User1.Kyr"));
  EXPECT_TRUE(test::file_exists(r.mail + "Bat1Mail.Kyr"));
}

// Config.Kyr is found where Linux programs keep configuration: the
// current directory first, then $XDG_CONFIG_HOME/dov (~/.config/dov
// without it); here the BundlePath of the one in the user's directory.
TEST(NewPacket, ConfigurationInTheUsersConfigurationDirectory) {
  for (const bool xdg : {true, false}) {
    SCOPED_TRACE(xdg ? "XDG_CONFIG_HOME" : "HOME");
    reply_setup r;
    r.bag("MYBBS");
    const std::string out = r.scratch / "Packets", home = r.scratch / "home";
    const std::string dir = xdg ? r.scratch / "xdg/dov" : home + "/.config/dov";
    fs::create_directories(out);
    fs::create_directories(dir);
    // Written in lower case, while the other tests write Config.Kyr or CONFIG.KYR, so this also
    // covers finding the name whatever its letter case.
    test::write_text(dir + "/config.kyr", "BundlePath " + out + "\r\n");
    r.replies({{entry(1, "SAM SYSOP", "Re: hi"), "Hello there\r\n"}});
    // HOME points into the scratch directory in both rounds. In the XDG round that home is not
    // even created, so the file can be reached through XDG_CONFIG_HOME alone; in the other round
    // that variable is set but empty and has to count as absent.
    std::map<std::string, std::string> env = {{"HOME", home}};
    if (xdg) env["XDG_CONFIG_HOME"] = r.scratch / "xdg";
    else env["XDG_CONFIG_HOME"] = "";
    const test::run_result result = r.run(env);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(test::file_exists(out + "/MYBBS.REP"));
    EXPECT_FALSE(test::file_exists(r.work + "/MYBBS.REP"));
  }
}

TEST(NewPacket, BundlePathNamesTheDirectoryOfThePacket) {
  reply_setup r;
  r.bag("MYBBS");
  const std::string out = r.scratch / "Packets";
  fs::create_directories(out);
  r.config("BundlePath " + out + "\r\n");
  r.replies({{entry(1, "SAM SYSOP", "Re: hi"), "Hello there\r\n"}});
  ASSERT_EQ(r.run().status, 0);
  // The second run must look for the existing packet in the BundlePath directory too. If it looked
  // in the current directory it would start afresh, and the first reply would be missing from the
  // comparison below.
  r.replies({{entry(1, "ALL", "Again", 2), "Second run\r\n"}});
  ASSERT_EQ(r.run().status, 0);
  EXPECT_EQ(unzip_member(out + "/MYBBS.REP", "MYBBS.MSG"),
            pad("MYBBS") + expected_reply("SAM SYSOP", "Re: hi", "Hello there " + E3, 1) +
                expected_reply("ALL", "Again", "Second run " + E3, 2));
  EXPECT_FALSE(test::file_exists(r.work + "/MYBBS.REP"));
  EXPECT_FALSE(test::file_exists(r.work + "/MYBBS.MSG"));
}

TEST(SecondRun, ReopensThePacketAndAppends) {
  reply_setup r;
  r.bag("MYBBS");
  r.replies({{entry(1, "SAM SYSOP", "Re: hi"), "Hello there\r\n"}});
  ASSERT_EQ(r.run().status, 0);
  r.replies({{entry(1, "ALL", "Again", 2), "Second run\r\n"}});
  const std::string video = r.scratch / "screen.vid";
  const test::run_result result = r.run({{"DOV_VIDEO", video}});
  ASSERT_EQ(result.status, 0) << result.err;

  const std::string expected = pad("MYBBS") + expected_reply("SAM SYSOP", "Re: hi", "Hello there " + E3, 1) +
                               expected_reply("ALL", "Again", "Second run " + E3, 2);
  EXPECT_EQ(unzip_member(r.work + "/MYBBS.REP", "MYBBS.MSG"), expected);
  const auto screen = read_video_file(video);
  ASSERT_TRUE(screen);
  // The box words an extended packet differently from a new one, "added to reply-bag" against
  // "ready to send out", and counts the replies of this run: 1 here, although the packet now holds
  // 2.
  EXPECT_NE(screen->row_text(17).find("1 replies added to reply-bag."), std::string::npos);
}

TEST(SecondRun, NamesInAnyLetterCase) {
  // The reader's files and the packet in lower case, as a Unix tool may
  // have left them: found all the same, and the packet keeps its name.
  reply_setup r;
  // The files are written by hand because bag() and replies() use mixed-case names.
  test::write_text(r.mail + "user1.kyr", fx::user_file({}));
  test::write_text(r.mail + "bat1mail.kyr", fx::mailbag_file("MYBBS", "Board"));
  test::write_text(r.mail + "response.kyr", fx::response_file({entry(1, "SAM SYSOP", "Re: hi")}));
  test::write_text(r.mail + "1.msg", "Hello there\r\n");
  ASSERT_EQ(r.run().status, 0);
  fs::rename(r.work + "/MYBBS.REP", r.work + "/mybbs.rep");
  test::write_text(r.mail + "response.kyr", fx::response_file({entry(1, "ALL", "Again", 2)}));
  test::write_text(r.mail + "1.msg", "Second run\r\n");
  const test::run_result result = r.run();
  ASSERT_EQ(result.status, 0) << result.err;
  // An exact listing catches two things at once: a second packet MYBBS.REP made beside the
  // lower-case one, and a message file left behind.
  EXPECT_EQ(test::list_dir(r.work), (std::vector<std::string>{"mybbs.rep"}));
  // Renaming the packet does not touch its member, which is still asked for as MYBBS.MSG.
  EXPECT_EQ(unzip_member(r.work + "/mybbs.rep", "MYBBS.MSG"),
            pad("MYBBS") + expected_reply("SAM SYSOP", "Re: hi", "Hello there " + E3, 1) +
                expected_reply("ALL", "Again", "Second run " + E3, 2));
  EXPECT_FALSE(test::file_exists(r.mail + "1.msg"));
  EXPECT_FALSE(test::file_exists(r.mail + "response.kyr"));
}

TEST(MissingArchiver, StopsBeforeAnythingIsWrittenOrDeleted) {
  const struct {
    const char* name;
    const char* config;
    bool empty_path;
    const char* detail;
  } cases[] = {
      {"no zip on PATH", "", true, "'PKZip' was not found."},
      {"an archiver that exists nowhere", "Packer PKArc\r\n", false, "'PKArc' was not found."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reply_setup r;
    r.bag("MYBBS");
    r.replies({{entry(1, "SAM", "S"), "Text\r\n"}});
    r.config(c.config);
    std::map<std::string, std::string> env;
    if (c.empty_path) {
      fs::create_directories(r.scratch / "nobin");
      // PATH names an existing but empty directory, so no archiver can be found whatever is
      // installed on the machine.
      env["PATH"] = r.scratch / "nobin";
    }
    const test::run_result result = r.run(env);
    EXPECT_EQ(result.status, 20);
    EXPECT_NE(result.err.find(c.detail), std::string::npos) << result.err;
    // The reply list and texts must still be there after the failure, since they are the user's
    // one copy and the run has to be repeatable once an archiver is available.
    EXPECT_TRUE(test::file_exists(r.mail + "Response.Kyr"));
    EXPECT_TRUE(test::file_exists(r.mail + "1.MSG"));
    EXPECT_FALSE(test::file_exists(r.work + "/MYBBS.MSG"));
    EXPECT_FALSE(test::file_exists(r.work + "/MYBBS.REP"));
  }
}

TEST(Leftover, MessageFileOfAKilledRunIsExtendedNotUnpackedOver) {
  // Run 1 packs R1. A message file then lies in the work directory as a
  // run killed after writing R2 may leave it (no journal to undo it): it
  // is newer than the packet's copy, so run 2 extends it.
  reply_setup r;
  r.bag("MYBBS");
  r.replies({{entry(1, "SAM SYSOP", "Re: hi"), "Hello there\r\n"}});
  ASSERT_EQ(r.run().status, 0);
  const std::string r1 = unzip_member(r.work + "/MYBBS.REP", "MYBBS.MSG");
  // The leftover begins with the packet's own contents and adds R2. Extending it yields R1, R2, R3
  // as expected below; unpacking the packet over it would lose R2.
  test::write_text(r.work + "/MYBBS.MSG", r1 + expected_reply("ALL", "Again", "Second run " + E3, 2));

  r.replies({{entry(1, "BOB", "Third", 3), "Third run\r\n"}});
  const test::run_result result = r.run();
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(unzip_member(r.work + "/MYBBS.REP", "MYBBS.MSG"),
            pad("MYBBS") + expected_reply("SAM SYSOP", "Re: hi", "Hello there " + E3, 1) +
                expected_reply("ALL", "Again", "Second run " + E3, 2) +
                expected_reply("BOB", "Third", "Third run " + E3, 3));
}

TEST(ArjRow, PacksAndReopensWithTheRealArj) {
  // The test needs the real program, so a machine without it skips rather than fails.
  if (!on_path("arj")) GTEST_SKIP() << "arj is not installed";
  reply_setup r;
  r.bag("MYBBS");
  r.config("Packer ARJ\r\n");
  r.replies({{entry(1, "SAM SYSOP", "Re: hi"), "Hello there\r\n"}});
  ASSERT_EQ(r.run().status, 0);
  r.replies({{entry(1, "ALL", "Again", 2), "Second run\r\n"}});
  const test::run_result second = r.run();
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_FALSE(test::file_exists(r.work + "/MYBBS.MSG"));

  const std::string out = r.scratch / "out";
  fs::create_directories(out);
  test::run_options o;
  o.cwd = out;
  // Command e extracts without stored paths, and -y answers arj's questions with yes, so the run
  // cannot stop at a prompt. Extraction goes to a directory of its own, which keeps the work
  // directory as the program left it.
  o.args = {"e", "-y", r.work + "/MYBBS.REP"};
  ASSERT_EQ(test::run("/usr/bin/arj", o).status, 0);
  const std::string expected = pad("MYBBS") + expected_reply("SAM SYSOP", "Re: hi", "Hello there " + E3, 1) +
                               expected_reply("ALL", "Again", "Second run " + E3, 2);
  EXPECT_EQ(test::read_text(out + "/MYBBS.MSG"), expected);
}

TEST(MissingReplyText, ThatReplyIsLeftOutAndTheOthersPacked) {
  reply_setup r;
  r.bag("MYBBS");
  // The reply without a text comes first, so the test also shows that the loop goes on after it.
  // The count in the closing box must be 1, the replies packed, not 2, the entries listed.
  r.replies({{entry(1, "GONE", "Missing"), std::nullopt}, {entry(2, "SAM SYSOP", "Re: hi"), "Hello there\r\n"}});
  const std::string video = r.scratch / "screen.vid";
  ASSERT_EQ(r.run({{"DOV_VIDEO", video}}).status, 0);
  EXPECT_EQ(unzip_member(r.work + "/MYBBS.REP", "MYBBS.MSG"),
            pad("MYBBS") + expected_reply("SAM SYSOP", "Re: hi", "Hello there " + E3, 1));
  const auto screen = read_video_file(video);
  ASSERT_TRUE(screen);
  EXPECT_NE(screen->row_text(17).find("1 replies ready to send out."), std::string::npos);
}

TEST(DeleteStep, OnlyPackedReplyTextsOfTheDosPatternGo) {
  reply_setup r;
  r.bag("MYBBS");
  r.replies({{entry(1, "SAM", "S"), "Text\r\n"}, {entry(100, "SAM", "Hundred"), "Reply 100\r\n"}});
  test::write_text(r.mail + "7.MSG", "not listed in Response.Kyr\r\n");
  ASSERT_EQ(r.run().status, 0);
  EXPECT_FALSE(test::file_exists(r.mail + "1.MSG"));
  // Not packed: kept. Packed but outside "??.Msg": kept as well.
  EXPECT_EQ(test::read_text(r.mail + "7.MSG"), "not listed in Response.Kyr\r\n");
  EXPECT_TRUE(test::file_exists(r.mail + "100.MSG"));
  const std::string member = unzip_member(r.work + "/MYBBS.REP", "MYBBS.MSG");
  EXPECT_NE(member.find("Reply 100 " + E3), std::string::npos);
}

TEST(Configuration, CurrentDirectoryFirstThenTheProgramDirectory) {
  // A copy of the program in its own directory, with a Config.Kyr there
  // naming an archiver that exists nowhere.
  for (const bool in_current : {false, true}) {
    SCOPED_TRACE(in_current ? "Config.Kyr in the current directory too" : "program directory only");
    reply_setup r;
    r.bag("MYBBS");
    r.replies({{entry(1, "SAM", "S"), "Text\r\n"}});
    const std::string prog = r.scratch / "prog";
    fs::create_directories(prog);
    // The copy gives the program a directory inside the scratch area, so the configuration beside
    // it affects this test and not the others, which run the built binary where it lies.
    fs::copy_file(test::bin("kyr2rep"), prog + "/kyr2rep");
    test::write_text(prog + "/CONFIG.KYR", "Packer PKArc\r\n");
    if (in_current) r.config("Packer PKZip\r\n");
    test::run_options o;
    o.cwd = r.work;
    o.args = {r.mail + "*.Msg", "1", "0", "0", "0", "7", "65535"};
    const test::run_result result = test::run(prog + "/kyr2rep", o);
    if (in_current) {
      EXPECT_EQ(result.status, 0) << result.err;
    } else {
      // The failure is the proof that the file beside the program was read: PKArc is named nowhere
      // else. When the current directory also has a configuration, its PKZip wins and the run
      // succeeds.
      EXPECT_EQ(result.status, 20);
      EXPECT_NE(result.err.find("'PKArc' was not found."), std::string::npos) << result.err;
    }
  }
}

TEST(ReaderMode, MailInTheCurrentDirectoryScreenNotBlanked) {
  reply_setup r("mail", "");
  r.bag("MYBBS");
  r.replies({{entry(1, "SAM SYSOP", "Re: hi"), "Hello there\r\n"}});
  // An empty marker file in the current directory together with a call without arguments selects
  // reader mode; mail is then read from the current directory, which here is the mail directory
  // itself.
  test::write_text(r.work + "/$$Active.Kyr", "");
  // The reader's screen: every cell a 'Z' in 0x17.
  video_image before;
  before.rows = 25;
  // A recognisable character and attribute in all 25 * 80 = 2000 cells, so a cell that still holds
  // them after the run was not touched by the program.
  before.cells.assign(25 * 80, screen::cell{'Z', 0x17});
  const std::string video = r.scratch / "screen.vid";
  ASSERT_TRUE(write_video_file(video, before));

  test::run_options o;
  o.cwd = r.work;
  o.env["DOV_VIDEO"] = video;
  const test::run_result result = test::run(test::bin("kyr2rep"), o);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(unzip_member(r.work + "/MYBBS.REP", "MYBBS.MSG"),
            pad("MYBBS") + expected_reply("SAM SYSOP", "Re: hi", "Hello there " + E3, 1));
  EXPECT_FALSE(test::file_exists(r.work + "/1.MSG"));
  EXPECT_FALSE(test::file_exists(r.work + "/NO.MSG")) << "the DEL step writes no message file";

  const auto after = read_video_file(video);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->at(0, 0).ch, 'Z');
  EXPECT_EQ(after->at(0, 0).attr, 0x17);
  // The title is 38 characters wide and centred on the 80 columns: (80 - 38) / 2 = 21. Its row is
  // 25 / 3 - 2 = 6 in whole numbers.
  EXPECT_EQ(after->row_text(6).substr(21, 38), " Convert KYR Replies to QWK Reply-bag ");  // rows/3 - 2
  EXPECT_EQ(after->at(6, 21).attr, 0x1E);
  EXPECT_EQ(after->at(15, 14).attr, 0x60);  // the closing box over the reader's screen
}

TEST(BadInput, JunkResponseKyrDeletesNoReplyText) {
  // Records whose reply numbers name no text: nothing is packed, and the
  // reply texts that are there stay.
  reply_setup r;
  r.bag("MYBBS");
  test::write_text(r.mail + "1.MSG", "Text\r\n");
  // Three whole records of 157 bytes and 20 bytes over, so the reader also meets an incomplete
  // record at the end.
  test::write_text(r.mail + "Response.Kyr", std::string(157 * 3 + 20, '\xEE'));
  test::write_text(r.mail + "User1.Kyr", std::string(43, '\xFF'));  // junk, but 43 bytes
  const std::string video = r.scratch / "screen.vid";
  const test::run_result result = r.run({{"DOV_VIDEO", video}});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(test::read_text(r.mail + "1.MSG"), "Text\r\n");
  // With nothing packed the packet is still made, and its message file is the identifier block
  // alone.
  EXPECT_EQ(unzip_member(r.work + "/MYBBS.REP", "MYBBS.MSG"), pad("MYBBS"));
  const auto screen = read_video_file(video);
  ASSERT_TRUE(screen);
  EXPECT_NE(screen->row_text(17).find("0 replies ready to send out."), std::string::npos);
}

TEST(BadInput, HugeFilesAreReadOnlyAsFarAsTheyAreUsed) {
  // A user file and a configuration of 16 GiB (sparse: their record and
  // first line, then NULs) are read only as far as they are used; a reply
  // text that is a pipe is no file, so that reply is left out.
  reply_setup r;
  r.bag("MYBBS");
  r.replies({{entry(1, "SAM", "Pipe"), std::nullopt}, {entry(2, "SAM", "Short"), "Text\r\n"}});
  // This setting is why the expected names below read "Sam" and "Jane Doe" although the files hold
  // them in capitals. It must be written before the file is enlarged, as it has to stay the first
  // line.
  r.config("DOV_QwkLow\r\n");
  constexpr std::uintmax_t huge = std::uintmax_t{16} << 30;
  for (const std::string& path : {r.mail + "User1.Kyr", r.work + "/Config.Kyr"}) {
    std::error_code error;
    // Enlarging adds NULs without storing them where the file system supports sparse files. Where
    // it refuses such a size the test is skipped, since that says nothing about the program.
    fs::resize_file(path, huge, error);
    if (error) GTEST_SKIP() << "no sparse file of 16 GiB here: " << error.message();
  }
  // Opening a pipe for reading normally waits for a writer, and none comes here, so a program that
  // treated it as a text file would hang instead of leaving the reply out.
  ASSERT_EQ(::mkfifo((r.mail + "1.MSG").c_str(), 0600), 0);
  const test::run_result result = r.run();
  ASSERT_EQ(result.status, 0) << result.err;
  // expected_reply always writes JANE DOE, so the sender's field is replaced: it starts at 1 + 7 +
  // 8 + 5 + 25 = 46 and is 25 characters wide.
  EXPECT_EQ(unzip_member(r.work + "/MYBBS.REP", "MYBBS.MSG"),
            pad("MYBBS") + expected_reply("Sam", "Short", "Text " + E3, 1).replace(46, 25, pad("Jane Doe", 25)));
}

TEST(DeleteStep, TwoLetterBoardKeepsItsMessageFile) {
  // Mail directory and current directory are one: "??.Msg" matches the
  // message file of board AB, and of board NO.
  for (const char* board : {"AB", "NO"}) {
    SCOPED_TRACE(board);
    reply_setup r("mail", "");
    r.bag(board);
    r.replies({{entry(1, "SAM SYSOP", "Re: hi"), "Hello there\r\n"}});
    // The mask has no directory, so it means the current directory, which is the mail directory in
    // this setup.
    const test::run_result result = r.run({}, "*.Msg");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string name = std::string(board) + ".MSG";
    const std::string member = unzip_member(r.work + "/" + board + ".REP", name);
    // Four blocks: identifier, header, body and trailer. The body therefore starts at 2 * 128 =
    // 256, and its first 13 characters are the 12 of "Hello there " and the line end.
    ASSERT_EQ(member.size(), 4 * block);
    EXPECT_EQ(member.substr(0, block), pad(board));
    EXPECT_EQ(member.substr(2 * block, 13), "Hello there " + E3);
    EXPECT_FALSE(test::file_exists(r.work + "/1.MSG"));
    EXPECT_FALSE(test::file_exists(r.work + "/Response.Kyr"));
  }
}

TEST(StartUp, EmptyBoardIdentifierIsCode19BeforeAnythingIsWritten) {
  reply_setup r;
  test::write_text(r.mail + "User1.Kyr", fx::user_file({}));
  test::write_text(r.mail + "Bat1Mail.Kyr", fx::mailbag_file("", "Board without identifier"));
  r.replies({{entry(1, "SAM", "S"), "Text\r\n"}});
  const test::run_result result = r.run();
  EXPECT_EQ(result.status, 19);
  EXPECT_NE(result.err.find(r.mail + "Bat1Mail.Kyr"), std::string::npos) << result.err;
  // The listing must be empty: the check of the identifier comes before a message file or packet
  // is created, for both would take their names from it.
  EXPECT_EQ(test::list_dir(r.work), std::vector<std::string>{});
  EXPECT_TRUE(test::file_exists(r.mail + "Response.Kyr"));
  EXPECT_TRUE(test::file_exists(r.mail + "1.MSG"));
}

// A mailbag of FidoNet mail is answered by Kyr2Pkt: the box says so.
TEST(StartUp, FidoNetMailbagIsCode19NamingKyr2Pkt) {
  reply_setup r;
  r.bag("MYBBS");
  r.replies({{entry(1, "SAM", "S"), "Text\r\n"}});
  // The third line tells where the mailbag comes from. This origin earns the hint about Kyr2Pkt,
  // while the unknown origin in the table of FailuresBeforeTheFirstReply gives the same code 19.
  test::write_text(r.mail + "Bat1Mail.Kyr", "1\r\n2\r\n=   PKT2KYR * FIDONET  * 2:200/207   =\r\n4\r\n");
  const test::run_result result = r.run();
  EXPECT_EQ(result.status, 19);
  EXPECT_NE(result.err.find("Bat1Mail.Kyr (FidoNet: use Kyr2Pkt)"), std::string::npos) << result.err;
  EXPECT_EQ(test::list_dir(r.work), std::vector<std::string>{});
  EXPECT_TRUE(test::file_exists(r.mail + "1.MSG"));
}

// A node character that cannot stand in a file name ("/" would make
// "User/.Kyr" a path into a directory) is node 1, as for every converter.
TEST(StartUp, NodeThatCannotNameAFileIsNode1) {
  for (const std::string node : {"/", "\t"}) {
    SCOPED_TRACE(node);
    reply_setup r;
    r.bag("MYBBS");
    r.replies({{entry(1, "SAM", "S"), "Text\r\n"}});
    const test::run_result result = r.run({}, "", node);
    EXPECT_EQ(result.status, 0) << result.err;
    // The setup has files of node 1 and no others, so a packet here shows that the node fell back
    // to 1.
    EXPECT_TRUE(test::file_exists(r.work + "/MYBBS.REP"));
    EXPECT_FALSE(test::file_exists(r.mail + "1.MSG"));
  }
}

// Each row damages one thing in an otherwise complete setup. In these rows code 1 stands for a
// file that is absent or not a regular file, 2 for one too short for its record, and 19 for a
// mailbag of another origin. The message must name the full path, and the work directory must stay
// empty.
TEST(StartUp, FailuresBeforeTheFirstReply) {
  const struct {
    const char* name;
    std::function<void(const reply_setup&)> damage;
    int code;
    std::string detail;  // after the mail directory
  } cases[] = {
      {"no reply text", [](const reply_setup& r) { fs::remove(r.mail + "1.MSG"); }, 1, "??.Msg"},
      {"no user file", [](const reply_setup& r) { fs::remove(r.mail + "User1.Kyr"); }, 1, "User1.Kyr"},
      {"short user file", [](const reply_setup& r) { test::write_text(r.mail + "User1.Kyr", "JANE"); }, 2,
       "User1.Kyr"},
      {"no mailbag", [](const reply_setup& r) { fs::remove(r.mail + "Bat1Mail.Kyr"); }, 1, "Bat1Mail.Kyr"},
      {"mailbag of another origin",
       [](const reply_setup& r) { test::write_text(r.mail + "Bat1Mail.Kyr", "1\r\n2\r\n=   FIDO * X * Y   =\r\n"); },
       19, "Bat1Mail.Kyr"},
      {"no Response.Kyr", [](const reply_setup& r) { fs::remove(r.mail + "Response.Kyr"); }, 1, "Response.Kyr"},
      {"Response.Kyr of 156 bytes",
       [](const reply_setup& r) { test::write_text(r.mail + "Response.Kyr", std::string(156, '\0')); }, 2,
       "Response.Kyr"},
      {"Response.Kyr a link to a device",
       [](const reply_setup& r) {
         fs::remove(r.mail + "Response.Kyr");
         // A device such as /dev/zero delivers bytes without end, so it must be refused by its
         // kind and not by reading it.
         fs::create_symlink("/dev/zero", r.mail + "Response.Kyr");
       },
       1, "Response.Kyr"},
      {"user file a pipe",
       [](const reply_setup& r) {
         // The regular file has to go first, because mkfifo fails when the name exists.
         fs::remove(r.mail + "User1.Kyr");
         ASSERT_EQ(::mkfifo((r.mail + "User1.Kyr").c_str(), 0600), 0);
       },
       1, "User1.Kyr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reply_setup r;
    r.bag("MYBBS");
    r.replies({{entry(1, "SAM", "S"), "Text\r\n"}});
    c.damage(r);
    const test::run_result result = r.run();
    EXPECT_EQ(result.status, c.code);
    EXPECT_NE(result.err.find(r.mail + c.detail), std::string::npos) << result.err;
    EXPECT_EQ(test::list_dir(r.work), std::vector<std::string>{});
  }
}

TEST(Screen, ProgressBoxAndClosingBox) {
  reply_setup r;
  r.bag("MYBBS", {"JANE DOE", 2, 512, 10, 0});
  r.replies({{entry(1, "SAM", "S"), "Text\r\n"}});
  // The pack program fails, so the progress box stays on the reader's screen.
  const std::string bin = r.scratch / "bin";
  fs::create_directories(bin);
  test::write_text(bin + "/pkzip", "#!/bin/sh\nexit 3\n");
  fs::permissions(bin + "/pkzip", fs::perms::owner_all);
  fs::create_symlink("/usr/bin/unzip", bin + "/unzip");
  test::write_text(r.work + "/$$Active.Kyr", "");
  const std::string video = r.scratch / "screen.vid";
  test::run_options o;
  o.cwd = r.work;
  o.args = {"reader", "mode"};
  o.env = {{"PATH", bin}, {"DOV_VIDEO", video}};
  // Reader mode reads the current directory: give it the mailbag there.
  for (const char* f : {"User1.Kyr", "Bat1Mail.Kyr", "Response.Kyr", "1.MSG"}) {
    fs::copy_file(r.mail + f, r.work + "/" + f);
  }
  EXPECT_EQ(test::run(test::bin("kyr2rep"), o).status, 20);
  auto progress = read_video_file(video);
  ASSERT_TRUE(progress);
  const video_image& p = *progress;
  // 25 rows: the box spans rows 15 to 21, columns 14 to 64.
  EXPECT_EQ(p.row_text(15).substr(14, 51), "\xD5" + std::string(49, '\xCD') + "\xB8");
  EXPECT_EQ(p.at(15, 14).attr, 0x0B);
  // The label is 22 characters long, so the name starts at column 15 + 22 = 37. The attribute
  // checks on rows 16 and 17 use that column to tell the value's colour from the label's.
  EXPECT_EQ(p.row_text(16).substr(15, 49), pad("Packing replies for:  JANE DOE", 49));
  EXPECT_EQ(p.at(16, 15).attr, 0x0A);
  EXPECT_EQ(p.at(16, 37).attr, 0x0F);
  EXPECT_EQ(p.row_text(17).substr(15, 27), "Send reply-bag to  :  MYBBS");
  EXPECT_EQ(p.at(17, 37).attr, 0x0C);
  // The address comes from the 2, 512 and 10 given to bag(); the last number, 0, is not shown.
  EXPECT_EQ(p.row_text(18).substr(37, 14), "Node 2:512/10 ");
  EXPECT_EQ(p.row_text(19).substr(15, 31), "Packing reply messages...      ");
  EXPECT_EQ(p.at(19, 15).attr, 0x0E);
  EXPECT_EQ(p.row_text(20).substr(15, 28), "Working on message :  1     ");
  EXPECT_EQ(p.at(20, 15).attr, 0x0B);

  // A good run in front-end mode: the screen blanked to attribute 7, the
  // empty box in 0x60 with the two closing lines.
  reply_setup g;
  g.bag("MYBBS");
  g.replies({{entry(1, "SAM", "S"), "Text\r\n"}, {entry(2, "SAM", "S"), "Text\r\n"}});
  const std::string gvideo = g.scratch / "screen.vid";
  ASSERT_EQ(g.run({{"DOV_VIDEO", gvideo}}).status, 0);
  auto closing = read_video_file(gvideo);
  ASSERT_TRUE(closing);
  const video_image& c = *closing;
  EXPECT_EQ(c.row_text(1), std::string(80, ' '));
  EXPECT_EQ(c.at(1, 2).attr, 0x07);
  EXPECT_EQ(c.row_text(15).substr(14, 51), "\xD5" + std::string(49, '\xCD') + "\xB8");
  EXPECT_EQ(c.at(15, 14).attr, 0x60);
  const std::string count = "2 replies ready to send out.";
  // The line is centred on column 39, the middle of the 49 inner columns that start at 15. With 28
  // characters it begins at 39 - 14 = 25; the 41 characters of the thanks line begin at 39 - 20 =
  // 19.
  EXPECT_EQ(c.row_text(17).substr(15 + 24 - count.size() / 2, count.size()), count);
  EXPECT_EQ(c.at(17, 15 + 24).attr, 0x61);
  EXPECT_EQ(c.at(17, 15).attr, 0x60);
  const std::string thanks = "That's it.  Thank you for using DOV 1.00!";
  EXPECT_EQ(c.row_text(19).substr(15 + 24 - thanks.size() / 2, thanks.size()), thanks);
  EXPECT_EQ(c.at(19, 15 + 24).attr, 0xE0);
  // The cursor is left visible at the start of the row below the box, whose last row is 21, so
  // that later output does not write into it.
  EXPECT_EQ(c.cursor_row, 22);
  EXPECT_EQ(c.cursor_col, 0);
  EXPECT_TRUE(c.cursor_visible);
}

}  // namespace
}  // namespace dov
