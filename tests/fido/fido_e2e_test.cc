// Pkt2Kyr and Kyr2Pkt on packets and files made here: bad input of every
// kind ends with its numbered error and leaves every directory as it was;
// the message limit and append mode behave as Qwk2Kyr's; Kyr2Pkt answers
// only a FidoNet mailbag.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/little_endian.h"
#include "formats/fido_packet.h"
#include "formats/reply_fixture.h"
#include "tests/damage/damage_support.h"
#include "tests/support/e2e.h"

namespace dov::test {
namespace {

namespace fs = std::filesystem;
namespace fx = dov::fixture;

// The base of nearly every run here. Fault cases append a bad line to it, so what they show is
// that the added line alone ends the run, even after a good Pointnet line.
const std::string good_config = "Name John Smith\r\nAddress 2:200/207.5\r\nPointnet 30027\r\n";

// One message of a packet: the encoded head, the text and a closing zero byte. Without an AREA
// line at the start of `text` it counts as netmail, which is how the tests make mail for a named
// person.
std::string message(const std::string& to, const std::string& subject, const std::string& text) {
  fido::message_head h;
  h.orig_net = 200;
  h.orig_node = 100;
  h.dest_net = 200;
  h.dest_node = 207;
  h.date = "21 Dec 26  03:20:00";
  h.to = to;
  h.from = "Jane Doe";
  h.subject = subject;
  return fido::encode_message_head(h) + text + '\0';
}

// An echomail message. The subject goes into the MSGID line too, so each message can be told apart
// later: the reply to "One" must quote "2:200/100 One".
std::string echo(const std::string& area, const std::string& subject) {
  return message("All", subject,
                 "AREA:" + area + "\r\x01MSGID: 2:200/100 " + subject + "\rText of " + subject +
                     "\r--- x\r * Origin: Board (2:200/100)\rSEEN-BY: 200/100\r");
}

// A packet from the uplink 2:200/207 to the point 2:200/207.5 (2+ header).
std::string packet(const std::vector<std::string>& messages, fido::address dest = {2, 200, 207, 5}) {
  // The header is encoded on its own, so a packet with an empty message list is still well formed:
  // header and end mark, nothing between. The configuration cases rely on that.
  fido::packet_header h;
  h.orig = {2, 200, 207, 0};
  h.dest = dest;
  std::string out = fido::encode_packet_header(h);
  for (const std::string& m : messages) out += m;
  return out + std::string(fido::packet_end);
}

// The directories of one run: packets wait in `in`, while the programs run inside `mail`, where
// the configuration and the mailbag lie. `scratch` has to stay the first member, because `in` and
// `mail` are initialised from it in order of declaration.
struct fido_dirs {
  scratch_dir scratch;
  std::string in = scratch / "in", mail = scratch / "mail";
  fido_dirs() {
    fs::create_directories(in);
    fs::create_directories(mail);
    write_text(mail + "/Config.Kyr", good_config);
  }
  // Only the append switch (fourth argument) and the message limit (last) vary between tests. The
  // pattern says *.Pkt but the tests write .PKT names, so these runs also need the match to ignore
  // letter case.
  run_result pkt2kyr(const std::string& append = "0", const std::string& limit = "65535") const {
    run_options o;
    o.cwd = mail;
    o.args = {in + "/*.Pkt", "1", "0", append, "0", "7", limit};
    return run(bin("pkt2kyr"), o);
  }
  run_result kyr2pkt() const {
    run_options o;
    o.cwd = mail;
    o.args = {"BAT1MAIL.KYR", "1", "0", "0", "0", "7", "65535"};
    return run(bin("kyr2pkt"), o);
  }
  // Both directories in one snapshot. The prefixes keep files of the same name apart and show in a
  // difference which side changed.
  dir_snapshot both() const {
    dir_snapshot all;
    for (const auto& [name, bytes] : snapshot(in)) all["in/" + name] = bytes;
    for (const auto& [name, bytes] : snapshot(mail)) all["mail/" + name] = bytes;
    return all;
  }
};

TEST(Pkt2KyrDamage, EachBadPacketStopsWithItsCodeAndChangesNothing) {
  const std::string good = packet({echo("FIDO.TEST", "One")});
  std::string version3 = good;
  // Only the type field changes; the rest stays a valid packet, so code 18 can come from nothing
  // else.
  little_endian::put16(version3, fido::header_layout::packet_type, 3);
  std::string wrong_type = good;
  // The first message starts right behind the packet header, at offset `size`, with its own type
  // word. Setting that to 1 leaves the packet header good and gives code 7 instead of 18.
  little_endian::put16(wrong_type, fido::header_layout::size, 1);
  std::string random(4000, '\0');
  // A fixed seed gives the same 4000 bytes on every run, so a failure can be repeated.
  std::mt19937 rng(23);
  for (char& c : random) c = static_cast<char>(rng());
  random[fido::header_layout::packet_type] = 7;  // what a random pair of bytes is, but fixed
  // Megabytes of text: more than the converter reads at a time.
  std::string lines;
  while (lines.size() < (3u << 20)) lines += "A line of a long message.\r";
  // The text has no AREA line and sits in a single message, so the end of the file is met in the
  // middle of a message that took several reads.
  const std::string large = packet({message("All", "Large", lines)});
  // The cuts count back from the end of the file, which closes with the message's zero byte and
  // the two-byte end mark. Taking 2 bytes removes just the mark, 3 the zero byte as well, and 30
  // reaches 27 bytes into the text. The first 40 bytes end inside the packet header.
  const struct {
    const char* what;
    std::string bytes;
    int code;
  } cases[] = {
      {"version 3", version3, 18},
      {"another node", packet({echo("FIDO.TEST", "One")}, {2, 200, 208, 0}), 8},
      {"another point", packet({echo("FIDO.TEST", "One")}, {2, 200, 207, 6}), 8},
      {"truncated in a message", good.substr(0, good.size() - 30), 2},
      {"without its end mark", good.substr(0, good.size() - 2), 2},
      {"a header cut short", good.substr(0, 40), 2},
      {"a message of type 1", wrong_type, 7},
      {"random bytes", random, 18},
      {"a large message cut short", large.substr(0, large.size() - 30), 2},
      {"a large message without its zero byte", large.substr(0, large.size() - 3), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each packet is tried twice: making a new mailbag, where no output may be left behind, and
    // appending to one, where the old files must come back to their former bytes.
    for (const bool with_mailbag : {false, true}) {
      fido_dirs d;
      if (with_mailbag) {
        write_text(d.in + "/0000.PKT", good);
        ASSERT_EQ(d.pkt2kyr().status, 0);
      }
      // A good packet before it is kept too: the run is one unit.
      write_text(d.in + "/0001.PKT", good);
      write_text(d.in + "/0002.PKT", c.bytes);
      // Taken after the first run, so an existing mailbag is part of what must be kept.
      const dir_snapshot before = d.both();
      const run_result r = d.pkt2kyr(with_mailbag ? "1" : "0");
      EXPECT_EQ(r.status, c.code) << r.err;
      // The message has to name the damaged packet, not the good 0001.PKT beside it.
      EXPECT_NE(r.err.find("0002.PKT"), std::string::npos) << r.err;
      EXPECT_EQ(differences(before, d.both()), "");
    }
  }
}

TEST(Pkt2KyrDamage, ConfigurationFaultsHaveTheirCodes) {
  // Addressed to net 30027, node 5: the point net with the point number as node. With the
  // capability word cleared the header is plain type 2, which has no point field to go by, so the
  // Pointnet line is needed to recognise the address.
  std::string plain = packet({echo("FIDO.TEST", "One")}, {2, 30027, 5, 0});
  little_endian::put16(plain, fido::header_layout::capability, 0);
  // Most cases use a packet without messages, so the code can come only from the configuration.
  // The plain packet is the exception, since its header is what makes Pointnet necessary.
  const struct {
    const char* what;
    std::string config;
    std::string packet;
    int code;
  } cases[] = {
      {"no Name line", "Address 2:200/207.5\r\n", packet({}), 14},
      {"no Address line", "Name John\r\n", packet({}), 15},
      {"a malformed Address line", "Name John\r\nAddress 2:200\r\n", packet({}), 15},
      {"a malformed Boss line", good_config + "Boss 200/1\r\n", packet({}), 15},
      {"a malformed Pointnet line", good_config + "Pointnet x\r\n", packet({}), 16},
      {"a plain type-2 packet and no Pointnet", "Name John\r\nAddress 2:200/207.5\r\n", plain, 16},
      {"an Area line without a tag", good_config + "Area \r\n", packet({}), 17},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fido_dirs d;
    // Replaces the good configuration that the constructor wrote.
    write_text(d.mail + "/Config.Kyr", c.config);
    write_text(d.in + "/1.PKT", c.packet);
    const dir_snapshot before = d.both();
    EXPECT_EQ(d.pkt2kyr().status, c.code);
    EXPECT_EQ(differences(before, d.both()), "");
  }
  // The same plain packet is the point's through its point net.
  fido_dirs d;
  // The configuration is now the good one: Pointnet 30027 turns 30027/5 into point 5 of 2:200/207,
  // the user's own address.
  write_text(d.in + "/1.PKT", plain);
  EXPECT_EQ(d.pkt2kyr().status, 0);
}

// Under a low limit on memory (ulimit -v) the helper threads that cannot
// be had are done without, and memory that cannot be had ends the run with
// code 4: never a crash, and the packets and the mailbag as they were.
TEST(Pkt2KyrDamage, LowMemoryLimitConvertsOrEndsWithCode4) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers need more address space than any limit here leaves";
#endif
  const std::string prlimit = "/usr/bin/prlimit";
  if (!file_exists(prlimit)) GTEST_SKIP() << "no prlimit";
  std::vector<std::string> messages;
  // 12000 messages over 30 areas, 400 in each: enough work for the limits below to matter.
  for (int i = 0; i < 12000; ++i) messages.push_back(echo("AREA." + std::to_string(i % 30), std::to_string(i)));
  const std::string bytes = packet(messages);
  // A run without a limit gives the mailbag that every limited run ending with 0 must match.
  fido_dirs normal;
  write_text(normal.in + "/1.PKT", bytes);
  ASSERT_EQ(normal.pkt2kyr().status, 0);
  int without_memory = 0;
  // Bytes of address space, from 10 to 20 million. Either result is accepted at each step, as the
  // exact need differs between systems.
  for (const char* limit : {"10000000", "12000000", "13000000", "14000000", "15000000", "16000000", "20000000"}) {
    SCOPED_TRACE(limit);
    fido_dirs d;
    write_text(d.in + "/1.PKT", bytes);
    const dir_snapshot before = d.both();
    run_options o;
    o.cwd = d.mail;
    // prlimit sets the limit and then runs the rest of the arguments as its command, so the limit
    // holds for the converter and not for the test.
    o.args = {std::string("--as=") + limit, bin("pkt2kyr"), d.in + "/*.Pkt", "1", "0", "0", "0", "7", "65535"};
    const run_result r = run(prlimit, o);
    ASSERT_TRUE(r.status == 0 || r.status == 4) << r.status << r.err;
    if (r.status == 0) {
      // A run with fewer helper threads must still give the same bytes. Only the mail directories
      // are compared.
      EXPECT_EQ(differences(snapshot(normal.mail), snapshot(d.mail)), "");
    } else {
      ++without_memory;
      EXPECT_EQ(differences(before, d.both()), "");
    }
  }
  // Without this the test would pass even if no run ever ran short. Should the program come to fit
  // in every limit listed, a lower one has to be added.
  EXPECT_GT(without_memory, 0) << "no limit was low enough to take code 4";
}

TEST(Pkt2Kyr, TheLimitKeepsThePacketWhereItStopped) {
  fido_dirs d;
  write_text(d.in + "/1.PKT", packet({echo("FIDO.TEST", "One")}));
  const std::string second = packet({echo("FIDO.TEST", "Two"), echo("FIDO.TEST", "Three")});
  write_text(d.in + "/2.PKT", second);
  // The limit of 2 is reached after "Two", the first message of the second packet. 1.PKT is used
  // up and deleted; 2.PKT stays whole, with the message already converted still in it.
  const run_result r = d.pkt2kyr("0", "2");
  // Reaching the limit is no error: the status is 0, and the packet that was kept is named on the
  // error output.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("2.PKT"), std::string::npos) << r.err;
  EXPECT_EQ(list_dir(d.in), std::vector<std::string>{"2.PKT"});
  EXPECT_EQ(read_text(d.in + "/2.PKT"), second);
  // Two index records of 12 bytes.
  EXPECT_EQ(read_text(d.mail + "/MAIL1IDX.KYR").size(), 24u);
}

// More tags than areas: the echomail of the tags past the 255th goes to
// area 0, and the closing box counts it.
TEST(Pkt2Kyr, TagsPastTheAreasAreCountedInTheClosingBox) {
  fido_dirs d;
  std::vector<std::string> messages;
  for (int i = 0; i < 300; ++i) messages.push_back(echo("TAG." + std::to_string(i), std::to_string(i)));
  write_text(d.in + "/1.PKT", packet(messages));
  run_options o;
  o.cwd = d.mail;
  // The closing box is checked through the screen image, which is written outside `in` and `mail`.
  o.env["DOV_VIDEO"] = d.scratch / "screen.vid";
  o.args = {d.in + "/*.Pkt", "1", "0", "0", "0", "7", "65535"};
  const run_result r = run(bin("pkt2kyr"), o);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto screen = read_video_file(d.scratch / "screen.vid");
  ASSERT_TRUE(screen);
  // 300 tags less 255 areas leaves 45 messages. None is to the user, since all are addressed to
  // "All".
  EXPECT_NE(screen_text(*screen).find("300 messages, 0 to you, 45 without area"), std::string::npos)
      << screen_text(*screen);
  const std::string index = read_text(d.mail + "/MAIL1IDX.KYR");
  ASSERT_EQ(index.size(), 300 * 12u);
  // The area number is the 16-bit word at offset 2 of each 12-byte record.
  const auto area_of = [&index](int record) { return little_endian::get16(index, record * 12 + 2); };
  // With no Area lines, TAG.0 takes area 1, so record 254 (TAG.254) has the last area, 255, and
  // record 255 is the first to fall back to 0.
  EXPECT_EQ(area_of(254), 255);
  EXPECT_EQ(area_of(255), 0);
  EXPECT_EQ(area_of(299), 0);
}

// The areas are found ahead of the limit: one that only a message past it
// would make is not made.
TEST(Pkt2Kyr, AnAreaOnlyPastTheLimitIsNotMade) {
  fido_dirs d;
  write_text(d.in + "/1.PKT", packet({echo("KEPT.ECHO", "One"), echo("LATER.ECHO", "Two"), echo("KEPT.ECHO", "Three")}));
  ASSERT_EQ(d.pkt2kyr("0", "1").status, 0);
  // One record: the third message is in an area that was made, but the limit stops it too.
  EXPECT_EQ(read_text(d.mail + "/MAIL1IDX.KYR").size(), 12u);
  const std::string areas = read_text(d.mail + "/AREAS1.KYR");
  EXPECT_NE(areas.find("KEPT.ECHO"), std::string::npos) << areas;
  EXPECT_EQ(areas.find("LATER.ECHO"), std::string::npos) << areas;
  EXPECT_EQ(read_text(d.mail + "/FIDO1.KYR").find("LATER.ECHO"), std::string::npos);
}

TEST(Pkt2Kyr, AppendingGoesOnWithNumbersAndAreas) {
  fido_dirs d;
  // The configured area takes number 1 before any packet is read, so FIRST becomes 2 and SECOND,
  // in the later run, 3.
  write_text(d.mail + "/Config.Kyr", good_config + "Area FIXED.ONE The fixed one\r\n");
  write_text(d.in + "/1.PKT", packet({echo("FIRST", "One"), message("John Smith", "Net", "Hi\r")}));
  ASSERT_EQ(d.pkt2kyr().status, 0);
  // Three ways to find an area when appending: a new tag, a tag known from the first run, and one
  // from the configuration.
  write_text(d.in + "/2.PKT", packet({echo("SECOND", "Two"), echo("first", "Three"), echo("FIXED.ONE", "Four")}));
  ASSERT_EQ(d.pkt2kyr("1").status, 0);
  const std::string bag = read_text(d.mail + "/BAT1MAIL.KYR");
  for (const char* expected : {"Message #:  1 ", "Message #:  5 ", "Subject:  One", "Group:  FIRST (2)",
                               "Group:  NETMAIL (0)", "Group:  SECOND (3)", "Group:  The fixed one (1)"})
    EXPECT_NE(bag.find(expected), std::string::npos) << expected;
  // The first and the last occurrence being the same place means the header was not written again
  // by the appending run.
  EXPECT_EQ(bag.find("=   PKT2KYR"), bag.rfind("=   PKT2KYR")) << "one file header";
  // "first" is the tag of the first run, in another letter case.
  EXPECT_EQ(read_text(d.mail + "/MAIL1IDX.KYR").size(), 5 * 12u);
  const std::string index = read_text(d.mail + "/MAIL1IDX.KYR");
  // Record 3 is the fourth message, "Three": two came from the first run and "Two" went before it.
  // Offset 2 is the low byte of its area.
  EXPECT_EQ(index[3 * 12 + 2], 2) << "Three is in FIRST's area";
  // Bit 0 of the byte at offset 4 marks mail for the user; record 1 is the netmail to the
  // configured name.
  EXPECT_EQ(index[1 * 12 + 4] & 1, 1) << "the netmail to John Smith is to the user";
  // Area 0 has two empty fields, then each area's name stands twice, in order of number. The 40
  // characters end inside the second FIRST.
  EXPECT_EQ(read_text(d.mail + "/AREAS1.KYR").substr(0, 40), "||The fixed one|The fixed one|FIRST|FIRS");
}

// A mailbag of QWK mail is answered with a QWK reply packet: FidoNet
// messages are not added to it (code 19, everything as it was).
TEST(Pkt2Kyr, AppendingToAQwkMailbagIsCode19) {
  fido_dirs d;
  write_text(d.in + "/1.PKT", packet({echo("FIRST", "One")}));
  // The packet is good and only the mailbag is of the other kind, so the refusal depends on what
  // is being appended to.
  write_text(d.mail + "/BAT1MAIL.KYR", fx::mailbag_file("MYBBS", "The Test Board"));
  write_text(d.mail + "/MAIL1IDX.KYR", std::string(12, '\0'));
  const dir_snapshot before = d.both();
  const run_result r = d.pkt2kyr("1");
  EXPECT_EQ(r.status, 19) << r.err;
  EXPECT_NE(r.err.find("(QWK mail: use another node)"), std::string::npos) << r.err;
  EXPECT_EQ(differences(before, d.both()), "");
}

// A mailbag of Pkt2Kyr's with the reader's replies beside it.
struct answered_bag : fido_dirs {
  // The base class has already made the directories and the configuration. EXPECT is used because
  // ASSERT returns from the function, which a constructor does not allow; a failed conversion is
  // reported but the test goes on.
  answered_bag() {
    write_text(in + "/1.PKT", packet({echo("FIDO.TEST", "One")}));
    EXPECT_EQ(pkt2kyr().status, 0);
    fx::reply_entry r{1, 1, 1, 0, "Jane Doe (2:200/100)", "Re: One"};
    write_text(mail + "/Response.Kyr", fx::response_file({r}));
    write_text(mail + "/1.MSG", "An answer.\r\n");
  }
};

TEST(Kyr2PktDamage, RefusesAQwkMailbagWithAHint) {
  answered_bag d;
  // Only the mailbag text is replaced. FIDO1.KYR from the first run is still there, so its
  // presence alone must not make the mailbag pass for FidoNet mail.
  write_text(d.mail + "/BAT1MAIL.KYR", fx::mailbag_file("MYBBS", "The Test Board"));
  const dir_snapshot before = d.both();
  const run_result r = d.kyr2pkt();
  EXPECT_EQ(r.status, 19);
  // The hint names the converter that does answer such a mailbag.
  EXPECT_NE(r.err.find("Kyr2Rep"), std::string::npos) << r.err;
  EXPECT_EQ(differences(before, d.both()), "");
}

TEST(Kyr2PktDamage, FaultsLeaveTheRepliesInPlace) {
  // Each case overwrites one file of a mailbag that could otherwise be answered. In the first,
  // FIDO1.KYR keeps a message line but no area; in the third, 100 bytes are less than one reply
  // record.
  const struct {
    const char* what;
    std::string file, bytes;
    int code;
  } cases[] = {
      {"an area FIDO1.KYR does not list", "FIDO1.KYR", "M 1 2:200/100 2:200/100 One\r\n", 9},
      {"no Address line", "Config.Kyr", "Name John\r\n", 15},
      {"a Response.Kyr without a whole record", "Response.Kyr", std::string(100, '\0'), 2},
      {"a user file cut short", "USER1.KYR", "JOHN", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    answered_bag d;
    write_text(d.mail + "/" + c.file, c.bytes);
    const dir_snapshot before = d.both();
    EXPECT_EQ(d.kyr2pkt().status, c.code);
    EXPECT_EQ(differences(before, d.both()), "");
  }
}

TEST(Kyr2Pkt, NamesEachPacketAnewAndDeletesTheReplies) {
  answered_bag d;
  ASSERT_EQ(d.kyr2pkt().status, 0);
  // The second reply has the same numbers and file name as the first, so nothing in the input
  // helps to tell the two packets apart.
  fx::reply_entry r{1, 1, 1, 0, "Jane Doe", "Re: One again"};
  write_text(d.mail + "/Response.Kyr", fx::response_file({r}));
  write_text(d.mail + "/1.MSG", "Another answer.\r\n");
  ASSERT_EQ(d.kyr2pkt().status, 0);
  std::vector<std::string> packets;
  for (const std::string& name : list_dir(d.mail))
    if (name.ends_with(".PKT")) packets.push_back(name);
  // Two files mean that the second run did not write over the first packet.
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_FALSE(file_exists(d.mail + "/Response.Kyr"));
  EXPECT_FALSE(file_exists(d.mail + "/1.MSG"));
  // Both packets answer the same message, so the checks below hold whichever of them is listed
  // second.
  const std::string second = read_text(d.mail + "/" + packets[1]);
  EXPECT_NE(second.find("AREA:FIDO.TEST\r"), std::string::npos);
  // The REPLY line repeats the MSGID of the message answered, which must have outlived the
  // conversion to a mailbag.
  EXPECT_NE(second.find("\x01REPLY: 2:200/100 One\r"), std::string::npos);
}

TEST(Dov, ConversionsOneAndTwoStartTheFidoNetPair) {
  answered_bag d;
  write_text(d.in + "/2.PKT", packet({echo("FIDO.TEST", "Two")}));
  run_options o;
  o.cwd = d.mail;
  o.env["DOV_VIDEO"] = d.scratch / "screen.vid";
  o.args = {"/c1", "/s" + d.in + "/", "/n1", "/a"};
  const run_result in = run(bin("dov"), o);
  EXPECT_EQ(in.status, 0) << in.err;
  EXPECT_TRUE(list_dir(d.in).empty());
  // One record from the mailbag made by the constructor and one appended from 2.PKT.
  EXPECT_EQ(read_text(d.mail + "/MAIL1IDX.KYR").size(), 24u);
  // Directory and environment stay as set; only the arguments change, so the second conversion
  // works on the mailbag the first has just extended.
  o.args = {"/c2", "/n1"};
  const run_result out = run(bin("dov"), o);
  EXPECT_EQ(out.status, 0) << out.err;
  // The replies are deleted only when they have been packed, so this shows that the reply
  // converter really ran.
  EXPECT_FALSE(file_exists(d.mail + "/Response.Kyr"));
}

}  // namespace
}  // namespace dov::test
