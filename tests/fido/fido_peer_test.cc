// A real FidoNet tosser at both ends: packets that crashwrite makes
// (echomail in two areas and a netmail, CP437 text, a long paragraph) go
// through Pkt2Kyr into the mailbag; replies to them go through Kyr2Pkt and
// are tossed by crashmail into its echo areas and its netmail area, where
// the stored *.msg must hold our subject, addressee, text, MSGID and
// REPLY, and crashmail must find nothing bad and no duplicate. Skipped
// when crashmail is not installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/reply_fixture.h"
#include "tests/support/e2e.h"

namespace dov {
namespace {

namespace fs = std::filesystem;
namespace fx = dov::fixture;

// Carries three messages from an uplink into a point's mailbag and three replies back again. The
// directories of peer_setup link the steps: crashwrite fills in, pkt2kyr empties it into mail,
// kyr2pkt turns the replies in mail into a packet in out, and crashmail tosses out into areas
// under cm. The order is fixed, since each program reads what the one before left on disk. The
// MSGIDs read from mail after the first conversion are the ones the tossed replies must name.
constexpr const char* crashwrite = "/usr/bin/crashwrite";
constexpr const char* crashmail = "/usr/bin/crashmail";

// A stored message (FTS-0001's *.msg): 190 bytes of head, then the text.
struct stored_message {
  std::string from, to, subject, text;
};
// Takes a fixed-width field and cuts it at its first NUL. A field with no NUL comes back whole,
// because find then gives npos. The offset must not lie past the end of bytes, or substr throws.
std::string zero_ended(const std::string& bytes, std::size_t at, std::size_t room) {
  const std::string field = bytes.substr(at, room);
  return field.substr(0, field.find('\0'));
}
stored_message read_stored(const std::string& path) {
  const std::string b = test::read_text(path);
  // Shorter files give four empty strings, which then fail the comparisons in the test. This check
  // also keeps each offset below within the string.
  if (b.size() < 190) return {};
  // From, to and subject lie at 0, 36 and 72 with widths 36, 36 and 72, so they end at byte 144.
  // The rest of the head up to 190 is not read.
  return {zero_ended(b, 0, 36), zero_ended(b, 36, 36), zero_ended(b, 72, 72), zero_ended(b, 190, std::string::npos)};
}
std::vector<stored_message> stored_in(const std::string& dir) {
  std::vector<stored_message> out;
  for (const std::string& name : test::list_dir(dir))
    if (name.ends_with(".msg")) out.push_back(read_stored(dir + "/" + name));
  return out;
}

test::run_result run_in(const std::string& program, const std::string& cwd, std::vector<std::string> args) {
  test::run_options o;
  o.cwd = cwd;
  o.args = std::move(args);
  return test::run(program, o);
}

// Creates the directories, the message text and the point's configuration on construction. The
// tosser's configuration is written separately by write_tosser_config.
struct peer_setup {
  // Must stay the first member: the paths below are built from it, and members are initialised in
  // order of declaration.
  test::scratch_dir scratch;
  std::string in = scratch / "in", mail = scratch / "mail", out = scratch / "out", cm = scratch / "cm";
  // Comes to 427 characters: 17 for the opening, 60 for word0 to word9 and 350 for word10 to
  // word59, each with its blank. Lines of 79 therefore cannot hold it in fewer than six.
  const std::string long_paragraph = [] {
    std::string p = "A long paragraph:";
    for (int i = 0; i < 60; ++i) p += " word" + std::to_string(i);
    return p;
  }();
  // The literal is split after \xe1 because the following e is a hex digit and would be read as
  // part of the escape.
  const std::string cp437_line = "Gr\x81\xe1" "e aus K\x94ln, \x9b 5 \xab";

  peer_setup() {
    for (const std::string& d : {in, mail, out, cm, cm + "/tmp", cm + "/outb", cm + "/netmail", cm + "/bad",
                                 cm + "/test", cm + "/other"})
      fs::create_directories(d);
    test::write_text(scratch / "text.txt", "Hello there.\n" + cp437_line + "\n\n" + long_paragraph + "\n");
    // BundlePath is the directory that the tosser's configuration names as INBOUND, so the reply
    // packet lands where crashmail looks. The address and origin set here come back in the checks
    // on the tossed replies.
    test::write_text(mail + "/Config.Kyr",
                     "Name John Smith\r\nAddress 2:200/207.5\r\nPointnet 30027\r\nOrigin John's point\r\n"
                     "BundlePath " + out + "\r\n");
  }

  // Adds the caller's message fields to the addresses and text shared by all three packets.
  // ASSERT_EQ returns from the function it stands in, so this one must return void, and a failure
  // leaves this helper but not the calling test.
  void write_packet(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"DIR", in, "PKTFROMADDR", "2:200/207", "PKTTOADDR", "2:200/207.5",
                                    "TEXT", scratch / "text.txt"};
    all.insert(all.end(), args.begin(), args.end());
    ASSERT_EQ(run_in(crashwrite, scratch.path(), all).status, 0);
  }

  // Sets crashmail up as the uplink 2:200/207 with the point as its node. The second AKA,
  // 2:200/100, is Jane Doe's address, so the netmail reply to her counts as addressed to this
  // system. Duplicates and loops are directed to the BAD area, which the test expects to be empty.
  void write_tosser_config() {
    test::write_text(cm + "/crashmail.prefs",
                     "SYSOP \"Uplink Sysop\"\nLOGFILE \"" + cm + "/crashmail.log\"\nLOGLEVEL 6\n"
                     "DUPEFILE \"" + cm + "/dupes\" 200\nDUPEMODE BAD\nLOOPMODE LOG+BAD\nDEFAULTZONE 2\n"
                     "INBOUND \"" + out + "\"\nOUTBOUND \"" + cm + "/outb\"\nTEMPDIR \"" + cm + "/tmp\"\n"
                     "CREATEPKTDIR \"" + cm + "/tmp\"\nPACKETDIR \"" + cm + "/outb\"\nSTATSFILE \"" + cm + "/stats\"\n"
                     "AKA 2:200/207.0\nDOMAIN \"FidoNet\"\nAKA 2:200/100.0\nDOMAIN \"FidoNet\"\n"
                     "NODE 2:200/207.5 \"\" \"\"\n"
                     "NETMAIL \"NETMAIL\" 2:200/207.0 MSG \"" + cm + "/netmail\"\n"
                     "AREA \"BAD\" 2:200/207.0 MSG \"" + cm + "/bad\"\n"
                     "AREA \"FIDO.TEST\" 2:200/207.0 MSG \"" + cm + "/test\"\nEXPORT 2:200/207.5\n"
                     "AREA \"FIDO.OTHER\" 2:200/207.0 MSG \"" + cm + "/other\"\nEXPORT 2:200/207.5\n");
  }
};

// The MSGID of mailbag message `number`, as Pkt2Kyr kept it.
std::string kept_msgid(const std::string& node_file, unsigned number) {
  // The blank after the number keeps message 1 from matching the line of message 10.
  const std::string prefix = "M " + std::to_string(number) + " ";
  for (std::size_t at = 0; at < node_file.size();) {
    const std::size_t end = node_file.find("\r\n", at);
    // On a last line without CRLF, end is npos; substr then takes the rest, and the next line
    // moves at to the end of the file.
    const std::string line = node_file.substr(at, end - at);
    at = end == std::string::npos ? node_file.size() : end + 2;
    if (line.starts_with(prefix)) {
      const std::size_t address_end = line.find(' ', prefix.size());
      // Skips the address field and its blank: "M 3 2:200/100 2:200/100 abc" gives "2:200/100
      // abc". The MSGID may hold blanks itself, so everything after the address is kept.
      return address_end == std::string::npos ? "" : line.substr(address_end + 1);
    }
  }
  return "";
}

TEST(CrashmailPeer, PacketsInAndRepliesTossed) {
  if (!fs::exists(crashwrite) || !fs::exists(crashmail)) GTEST_SKIP() << "crashmail is not installed";
  peer_setup p;
  p.write_packet({"FROMNAME", "Jane Doe", "FROMADDR", "2:200/100", "TONAME", "All", "SUBJECT", "Echo one", "AREA",
                  "FIDO.TEST", "ORIGIN", "Jane's board"});
  p.write_packet({"FROMNAME", "Bob Roe", "FROMADDR", "2:200/300", "TONAME", "All", "SUBJECT", "Echo two", "AREA",
                  "FIDO.OTHER", "ORIGIN", "Bob's board"});
  p.write_packet({"FROMNAME", "Jane Doe", "FROMADDR", "2:200/100", "TONAME", "John Smith", "TOADDR",
                  "2:200/207.5", "SUBJECT", "Private one"});

  const test::run_result in = run_in(test::bin("pkt2kyr"), p.mail, {p.in + "/*.Pkt", "1", "0", "0", "0", "7", "65535"});
  ASSERT_EQ(in.status, 0) << in.err;
  EXPECT_TRUE(test::list_dir(p.in).empty()) << "the packets converted are deleted";

  const std::string bag = test::read_text(p.mail + "/BAT1MAIL.KYR");
  for (const char* expected :
       {"=   PKT2KYR * FIDONET  * 2:200/207 ", "    From:  Jane Doe (2:200/100)", "    From:  Bob Roe (2:200/300)",
        " Subject:  Echo one ", " Subject:  Echo two ", " Subject:  Private one ", "      To:  John Smith ",
        "Group:  FIDO.TEST (1)", "Group:  FIDO.OTHER (2)", "Group:  NETMAIL (0)", " * Origin: Jane's board"})
    EXPECT_NE(bag.find(expected), std::string::npos) << expected;
  // The line ends on both sides show that the text stands on a line of its own, neither converted
  // nor joined to its neighbours.
  EXPECT_NE(bag.find("\r\n" + p.cp437_line + "\r\n"), std::string::npos) << "CP437 text as it came";
  for (const char* hidden : {"\x01", "SEEN-BY", "AREA:", "PATH:"})
    EXPECT_EQ(bag.find(hidden), std::string::npos) << "kludge text in the mailbag: " << hidden;
  // The long paragraph: wrapped at blanks to lines of 79 at most, no word lost.
  std::string joined;
  for (std::size_t at = bag.find("A long paragraph:"); at != std::string::npos && at < bag.size();) {
    const std::size_t end = bag.find("\r\n", at);
    const std::string line = bag.substr(at, end - at);
    // The paragraph ends at an empty line or at the tear line that follows the message text.
    if (line.empty() || line.starts_with("---")) break;
    EXPECT_LE(line.size(), 79u);
    joined += (joined.empty() ? "" : " ") + line;
    at = end + 2;
  }
  // Joining the lines with single blanks must restore the paragraph exactly, so each break may
  // replace just one blank.
  EXPECT_EQ(joined, p.long_paragraph);
  const std::string index = test::read_text(p.mail + "/MAIL1IDX.KYR");
  ASSERT_EQ(index.size(), 36u);
  // Three messages in 36 bytes make 12 bytes each, so 24 + 4 is byte 4 of the third record, the
  // netmail's.
  EXPECT_EQ(index[24 + 4] & 1, 1) << "the netmail to John Smith is to the user";

  const std::string node_file = test::read_text(p.mail + "/FIDO1.KYR");
  const std::string echo_msgid = kept_msgid(node_file, 1), net_msgid = kept_msgid(node_file, 3);
  // An empty result from kept_msgid fails here, so the REPLY checks further down cannot pass on a
  // bare REPLY line.
  ASSERT_TRUE(echo_msgid.starts_with("2:200/100")) << node_file;
  ASSERT_TRUE(net_msgid.starts_with("2:200/100")) << node_file;

  // The reader's replies: to the first echo message, to the second, and
  // to the netmail.
  fx::reply_entry echo1{1, 1, 1, 0, "Jane Doe (2:200/100)", "Re: Echo one"};
  // The third value of each entry equals the group number the mailbag showed: 1 for FIDO.TEST, 2
  // for FIDO.OTHER and 0 for NETMAIL.
  fx::reply_entry echo2{2, 2, 2, 0, "Bob Roe (2:200/300)", "Re: Echo two"};
  fx::reply_entry net{3, 3, 0, 1, "Jane Doe (2:200/100)", "Re: Private one"};
  test::write_text(p.mail + "/Response.Kyr", fx::response_file({echo1, echo2, net}));
  test::write_text(p.mail + "/1.MSG", "Thanks, Jane.\r\n" + p.cp437_line + "\r\n\r\n" + p.long_paragraph + "\r\n");
  test::write_text(p.mail + "/2.MSG", "Hello Bob.\r\n");
  test::write_text(p.mail + "/3.MSG", "A private answer.\r\n");
  const test::run_result reply = run_in(test::bin("kyr2pkt"), p.mail, {"BAT1MAIL.KYR", "1", "0", "0", "0", "7", "65535"});
  ASSERT_EQ(reply.status, 0) << reply.err;
  const std::vector<std::string> packets = test::list_dir(p.out);
  ASSERT_EQ(packets.size(), 1u);
  // Eight characters of name and four of ".PKT".
  EXPECT_EQ(packets[0].size(), 12u);
  EXPECT_TRUE(packets[0].ends_with(".PKT"));
  for (const char* gone : {"Response.Kyr", "1.MSG", "2.MSG", "3.MSG"})
    EXPECT_FALSE(test::file_exists(p.mail + "/" + gone)) << gone;

  p.write_tosser_config();
  const test::run_result toss = run_in(crashmail, p.cm, {"SETTINGS", p.cm + "/crashmail.prefs", "TOSS"});
  ASSERT_EQ(toss.status, 0) << toss.out << toss.err;
  const std::string log = test::read_text(p.cm + "/crashmail.log");
  // The count is matched with its padding, so a count such as 10 cannot pass for 0.
  EXPECT_NE(log.find("Bad messages:      0"), std::string::npos) << log;
  EXPECT_NE(log.find("Duplicate messages:      0"), std::string::npos) << log;
  EXPECT_TRUE(stored_in(p.cm + "/bad").empty());

  const std::vector<stored_message> test_area = stored_in(p.cm + "/test");
  ASSERT_EQ(test_area.size(), 1u) << log;
  const stored_message& e = test_area[0];
  EXPECT_EQ(e.subject, "Re: Echo one");
  // The reply entry said "Jane Doe (2:200/100)"; the stored name must come without the address.
  EXPECT_EQ(e.to, "Jane Doe");
  EXPECT_EQ(e.from, "John Smith");
  // Each CRLF of the reply has become a lone CR, and the long paragraph is still one line:
  // wrapping belongs to the mailbag and must not happen on the way out.
  EXPECT_NE(e.text.find("\rThanks, Jane.\r" + p.cp437_line + "\r\r" + p.long_paragraph + "\r"), std::string::npos)
      << e.text;
  EXPECT_NE(e.text.find("\x01MSGID: 2:200/207.5 "), std::string::npos);
  // The closing CR makes the match exact, so a MSGID with anything added to it would fail.
  EXPECT_NE(e.text.find("\x01REPLY: " + echo_msgid + "\r"), std::string::npos);
  EXPECT_NE(e.text.find("\r * Origin: John's point (2:200/207.5)\r"), std::string::npos);
  ASSERT_EQ(stored_in(p.cm + "/other").size(), 1u);
  EXPECT_EQ(stored_in(p.cm + "/other")[0].subject, "Re: Echo two");

  const std::vector<stored_message> netmail = stored_in(p.cm + "/netmail");
  ASSERT_EQ(netmail.size(), 1u) << log;
  const stored_message& n = netmail[0];
  EXPECT_EQ(n.subject, "Re: Private one");
  EXPECT_EQ(n.to, "Jane Doe");
  EXPECT_NE(n.text.find("A private answer.\r"), std::string::npos);
  EXPECT_NE(n.text.find("\x01MSGID: 2:200/207.5 "), std::string::npos);
  EXPECT_NE(n.text.find("\x01REPLY: " + net_msgid + "\r"), std::string::npos);
  // FMPT carries the sender's point number, the 5 of 2:200/207.5. The literal is split because F
  // is a hex digit and would join the \x01 escape.
  EXPECT_NE(n.text.find("\x01" "FMPT 5\r"), std::string::npos);
}

}  // namespace
}  // namespace dov
