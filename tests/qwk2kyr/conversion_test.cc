// A fixture packet converted, and every output file compared byte for
// byte; append and mark-read modes; the message limit.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/qwk2kyr/qwk2kyr_run.h"
#include "tests/support/qwk_fixture.h"

namespace dov::test {
namespace {

// Builds QWK packets in scratch directories, runs qwk2kyr on them and compares the files it leaves
// with bytes worked out here, apart from the converter's own code. fixture_packet is the input of
// most tests, and expected_entries gives the mailbag, index, summary and echo log that must come
// from it. The two have to be changed together, since each row of expected text answers one
// message or bulletin of the packet. A successful run uses up its packet, so a test that converts
// twice writes the packet again in between.
const std::string E(1, qwk_line_end);

// Gives exactly n characters: longer text is cut and shorter text filled with blanks, as the
// fixed-width fields of the mailbag need. "DOVTEST" at 8 gains one blank.
std::string pad(const std::string& s, std::size_t n) {
  std::string out = s.substr(0, n);
  out.resize(n, ' ');
  return out;
}

std::string lines(const std::vector<std::string>& ls) {
  std::string out;
  for (const std::string& l : ls) out += l + "\r\n";
  return out;
}

// Works bit by bit from the top bit down, starting at 0xFFFF with polynomial 0x1021 and no final
// inversion. The casts drop what the shifts push beyond sixteen bits; without them the test of
// 0x8000 would still work but the result would be too wide.
std::uint16_t crc16_ccitt(const std::string& bytes) {
  std::uint16_t crc = 0xFFFF;
  for (unsigned char b : bytes) {
    crc = static_cast<std::uint16_t>(crc ^ (b << 8));
    for (int i = 0; i < 8; ++i) crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

// Low byte first, whatever the byte order of the machine: 280 is 0x0118 and becomes 18 01. Bits
// above the sixteenth are dropped.
std::string le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
// Makes the 12 bytes of one index record. The offset goes in as two halves, low word first, which
// together read as one 32-bit little-endian number.
std::string index_record(unsigned number, unsigned area, unsigned flags, unsigned reference, std::size_t offset) {
  return le16(number) + le16(area) + le16(flags) + le16(reference) + le16(offset & 0xFFFF) + le16(offset >> 16);
}

const std::string description = "Dov Test Board * Springfield * 555-1212";
const std::string trailer = " \xFE DOV 1.00 \xFE " + description;
const std::string entry_end = "=-=-=-=-=-=-=";

// Four lines that open a new mailbag. The tests also use the length of this text, because the
// first entry's offset in the index is the size of what stands before it.
std::string mailbag_file_header(const std::string& id = "DOVTEST") {
  std::string rule;
  for (int i = 0; i < 40; ++i) rule += "=-";
  return lines({rule, "=   " + pad("DOV v1.00 - Kalvane Conversion System: Qwk2Kyr by the DOV developers", 71) + "   =",
                "=   QWK2KYR * " + pad(id, 8) + " * " + pad(description, 50) + "   =", entry_end});
}

// Four messages and four files, each picked for a different rule of the conversion. A change here
// needs the matching row in expected_entries, and the counts of six entries and four to the user
// that several tests look for.
qwk_packet fixture_packet() {
  qwk_packet p;
  // Conferences below 256 only: a message of conference 300 goes to the
  // area of its low byte, and there is no conference table.
  p.control.conferences = {{0, "Main Board"}, {1, "General"}, {44, "Area Forty-Four"}};
  p.control.menu_file = "MENU.TXT";
  qwk_message m1;
  m1.number = "101";
  m1.to = "JANE DOE";
  m1.from = "John Smith";
  m1.subject = "Hello";
  m1.conference = 1;
  m1.body = qwk_body({"Line one", "Line two   "});
  qwk_message m2;
  m2.status = '*';
  m2.number = "102";
  m2.to = "jane doe";
  m2.from = "Mary Major";
  m2.subject = "Thread";
  m2.reference = "101";
  m2.conference = 300;
  m2.date = "12-25-90";
  m2.time = "08:07";
  // Tries the line rules: 100 characters without a blank are broken into 78 and 22, the empty line
  // between the paragraphs stays, and the blanks after the last word go.
  m2.body = std::string(100, 'x') + E + "Hello" + E + E + "World   " + E;
  qwk_message m3;
  m3.status = '+';
  m3.number = "103";
  m3.to = "All";
  m3.from = "Bob";
  // The carriage return inside the subject stays in the mailbag header, but the summary and the
  // echo log show it as an asterisk, as each message has one line there.
  m3.subject = "Re:\rstuff";
  m3.conference = 0;
  m3.date = "12-31-99";
  m3.time = "23:59";
  m3.body = "Only line";  // no line end after it
  qwk_message m4;
  m4.status = '-';
  m4.number = "104";
  m4.to = "Jane Doe.";
  m4.from = "Carl";
  m4.subject = "Nothing";
  m4.conference = 5;  // an area without a name
  m4.date = "13-01-91";
  m4.body = "";
  p.messages = {m1, m2, m3, m4};
  // WELCOME and NEWS go into the summary and the two BLT files become mailbag entries ahead of the
  // messages. NEWS moves the cursor to row 3, column 5, which summary_head shows as two blank rows
  // and then four spaces before the word.
  p.files = {
      {"WELCOME", "Welcome!\r\n", {}},
      {"NEWS", "\x1b[2J\x1b[3;5HNews\r\n", {}},
      {"BLT-1", "Bulletin one\r\n", qwk_file::time{1991, 3, 5, 9, 5}},
      {"Blt-2.txt", "\x1b[1;31mRed\x1b[0m\r\n", qwk_file::time{2026, 12, 20, 14, 30}},
  };
  return p;
}

// The packet lies in a subdirectory of the directory the converter runs in, so its path there is
// "pk/MESSAGES.DAT". Members are initialised in the order they are declared, so cwd has to stay
// ahead of packet, which is built from it.
struct fixture_dirs {
  scratch_dir cwd;
  std::string packet;
  fixture_dirs() : packet(cwd / "pk") { ::mkdir(packet.c_str(), 0700); }
};

// The mailbag entries of the fixture, with their index records, summary
// and echo log lines, numbered from `first` with flags for `mark_read`.
struct expected_bag {
  std::string mailbag, index, summary, echo;
};

// Builds the four texts side by side. `offset` is the length of the mailbag before the first of
// these entries: the file header for a new mailbag, the whole old file when appending. Only the
// bulletins are numbered from `first`; messages keep the numbers of the packet.
expected_bag expected_entries(std::size_t offset, unsigned first, bool mark_read) {
  expected_bag e;
  const unsigned read_flag = mark_read ? 0x4000 : 0;
  const auto add = [&](const std::string& text, unsigned number, unsigned area, unsigned flags, unsigned ref) {
    // The index record has to be made before the text is added: the length of the mailbag at this
    // moment is where the entry starts.
    e.index += index_record(number, area, flags | read_flag, ref, offset + e.mailbag.size());
    e.mailbag += text;
  };
  const std::string user = pad("JANE DOE", 25);
  // Bulletins count as private mail to the user, already received, in area 0. Flag 1 is the one
  // that entries to the user carry, which is why both bulletins are in the "to you" count.
  const auto bulletin = [&](unsigned n, const std::string& name, const std::string& date, const std::string& text) {
    add(lines({"      To:  " + user + "  Message #:  " + pad(std::to_string(n), 7),
               "    From:  " + pad("Sam Sysop", 25) + "  Submitted:  " + date,
               " Subject:  " + pad(name, 25) + "     Status:  Private",
               "Received:  " + pad("Yes", 25) + "      Group:  Main Board (0)", "", text, "", "---", trailer,
               entry_end}),
        n, 0, 1, 0);
    e.summary += pad(std::to_string(n), 5) + " Main Board From: " + pad("Sam Sysop", 22) + " Subj: " + pad(name, 25) + "\r\n";
    e.echo += pad("Main Board", 15) + " " + date.substr(0, 9) + " " + user + " " + pad("Sam Sysop", 25) + " " +
              pad(name, 25) + " \r\n";
  };
  bulletin(first, "BLT-1", "05 Mar 91  09:05:00", "Bulletin one");
  // The colour codes around the word are gone from the text, leaving "Red".
  bulletin(first + 1, "Blt-2.txt", "20 Dec 26  14:30:00", "Red");

  struct msg {
    std::string to, number, thread, from, date, subject, status, received, group;
    std::vector<std::string> body;
    unsigned area, flags, ref;
    std::string area_name;
  };
  // Four status characters, four outcomes: the default of the first message gives public and not
  // received, '*' private and received, '+' private and not received, '-' public and received. The
  // name matches in any letter case, so "jane doe" has flag 1, but "Jane Doe." with its full stop
  // has 0. Conference 300 is 256 + 44 and so stands in area 44.
  const msg msgs[] = {
      {"JANE DOE", "101", "", "John Smith", "04 Jul 91  13:45:00", "Hello", "Public", "No ", "General (1)",
       {"Line one", "Line two"}, 1, 1, 0, "General"},
      {"jane doe", "102", "   101 <Thread", "Mary Major", "25 Dec 90  08:07:00", "Thread", "Private", "Yes",
       "Area Forty-Four (44)", {std::string(78, 'x'), std::string(22, 'x'), "Hello", "", "World"}, 44, 1, 101,
       "Area Forty-Four"},
      {"All", "103", "", "Bob", "31 Dec 99  23:59:00", "Re:\rstuff", "Private", "No ", "Main Board (0)",
       {"Only line"}, 0, 0, 0, "Main Board"},
      {"Jane Doe.", "104", "", "Carl", "01 ??? 91  13:45:00", "Nothing", "Public", "Yes", "Main Board (0)", {}, 0,
       0, 0, "Main Board"},
  };
  for (const msg& m : msgs) {
    // The thread text follows the padded message number on the same line, so it brings its own
    // leading blanks; it is empty for a message without a reference.
    std::vector<std::string> ls = {"      To:  " + pad(m.to, 25) + "  Message #:  " + pad(m.number, 7) + m.thread,
                                   "    From:  " + pad(m.from, 25) + "  Submitted:  " + m.date,
                                   " Subject:  " + pad(m.subject, 25) + "     Status:  " + m.status,
                                   "Received:  " + pad(m.received, 30) + " Group:  " + m.group, ""};
    ls.insert(ls.end(), m.body.begin(), m.body.end());
    ls.push_back(entry_end);
    add(lines(ls), static_cast<unsigned>(std::stoul(m.number)), m.area, m.flags, m.ref);
    std::string subject = pad(m.subject, 25);
    for (char& c : subject)
      if (c == '\r') c = '*';
    e.summary += pad(m.number, 5) + " " + pad(m.area_name, 10) + " From: " + pad(m.from, 22) + " Subj: " + subject + "\r\n";
    e.echo += pad(m.area_name, 15) + " " + m.date.substr(0, 9) + " " + pad(m.to, 25) + " " + pad(m.from, 25) + " " +
              subject + " \r\n";
  }
  return e;
}

// The welcome and news screens as plain text: blank rows are one space,
// each screen ends with an empty line.
const std::string summary_head =
    "Welcome!\r\n\r\n \r\n \r\n    News\r\n\r\n\r\nMessages that you selected to read\r\n\r\n";

// Each of the 256 areas has two names, each closed by a bar, so an area without a name is just two
// bars. Area 0 is written empty too, although the packet names its conference.
std::string expected_areas() {
  std::string a = "||General|General|";
  for (int i = 2; i < 44; ++i) a += "||";
  a += "Area Forty-Four|Area Forty-Four|";
  for (int i = 45; i < 256; ++i) a += "||";
  return a;
}

// The record is 43 bytes: 25 of name, two zero bytes, "A100", the checksum and five numbers. The
// checksum covers the name, "A100" and the numbers, but neither the zero bytes nor itself, so it
// can be worked out before it is put in its place.
std::string expected_user(const std::string& name, unsigned point_net, unsigned z, unsigned n, unsigned f, unsigned p) {
  const std::string numbers = le16(point_net) + le16(z) + le16(n) + le16(f) + le16(p);
  const std::string padded = pad(name, 25);
  return padded + std::string(2, '\0') + "A100" + le16(crc16_ccitt(padded + "A100" + numbers)) + numbers;
}

TEST(Qwk2KyrConversion, FixturePacketByteForByte) {
  fixture_dirs d;
  write_packet(d.packet, fixture_packet());
  // The address 2:280/5.1 is split into the last four numbers of the user record, 2, 280, 5 and 1,
  // and the point net goes before them.
  write_text(d.cwd / "Config.Dov", "DOV_EchoStat echo.log\r\nDOV_Address 2:280/5.1@fidonet\r\nDOV_PointNet 1234\r\n");
  // The packet's leftovers lie beside it; files of those names in the mail
  // directory are the user's.
  const char* const leftovers[] = {"MENU.TXT", "GOODBYE", "001.NDX", "x.ndx", "A.PNT", "B.PTR"};
  for (const char* name : leftovers) {
    write_text(d.cwd / name, "the user's");
    write_text(d.packet + "/" + name, "left over");
  }
  write_text(d.packet + "/DOOR.ID", "door");

  const qwk_run r = run_qwk2kyr(d.cwd.path(), qwk_args("pk/MESSAGES.DAT"));
  ASSERT_EQ(r.result.status, 0) << r.result.err;

  const expected_bag e = expected_entries(mailbag_file_header().size(), 1, false);
  EXPECT_EQ(read_text(d.cwd / "BAT1MAIL.KYR"), mailbag_file_header() + e.mailbag);
  EXPECT_EQ(read_text(d.cwd / "MAIL1IDX.KYR"), e.index);
  EXPECT_EQ(read_text(d.cwd / "SUMMARY1.KYR"), summary_head + e.summary);
  EXPECT_EQ(read_text(d.cwd / "echo.log"), e.echo);
  EXPECT_EQ(read_text(d.cwd / "USER1.KYR"), expected_user("JANE DOE", 1234, 2, 280, 5, 1));
  EXPECT_EQ(read_text(d.cwd / "AREAS1.KYR"), expected_areas());
  // Each of the 256 areas has seven bytes, a number sign and six zero bytes, 1,792 in all.
  std::string access;
  for (int i = 0; i < 256; ++i) access += std::string("#") + std::string(6, '\0');
  EXPECT_EQ(read_text(d.cwd / "ACCESS1.KYR"), access);
  EXPECT_EQ(read_text(d.cwd / "BAG_ID.KYR"), "DOVTEST1");
  EXPECT_FALSE(file_exists(d.cwd / "CONFS1.KYR")) << "no conference table below 256";

  // The packet is used up; what is not the converter's stays, and so do
  // the user's files in the mail directory. No NO.* file is written.
  EXPECT_EQ(list_dir(d.packet), std::vector<std::string>{"DOOR.ID"});
  for (const char* name : leftovers) EXPECT_EQ(read_text(d.cwd / name), "the user's") << name;
  for (const char* name : {"NO.NDX", "NO.PNT", "NO.PTR"}) EXPECT_FALSE(file_exists(d.cwd / name)) << name;
  // Two bulletins and four messages make six; to the user are both bulletins and messages 101 and
  // 102.
  EXPECT_NE(box_text(r.screen, 1).find("6 messages converted (4 to you!)."), std::string::npos);
}

// Messages are converted in batches on as many processors as there are:
// with one processor (no helper) and with many, the same bytes, whatever
// falls on a batch's edge: messages of every length, one far larger than
// a batch, zero bytes in a text, long lines, an echo log, append mode.
TEST(Qwk2KyrConversion, OneProcessorOrManyTheSameBytes) {
  const std::string taskset = "/usr/bin/taskset";
  if (!file_exists(taskset)) GTEST_SKIP() << "no taskset";
  // On one processor both runs take the same road: nothing to compare.
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor";
  qwk_packet p;
  p.control.conferences = {{0, "Main Board"}, {1, "General"}, {7, "Seven"}};
  // A fixed seed gives the same packet in each run, so a difference can be looked into again. The
  // generator relies on unsigned arithmetic wrapping round, and the shift in the return skips its
  // low bits, which repeat after few steps.
  std::uint32_t seed = 12345;
  const auto next = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  for (int i = 0; i < 1500; ++i) {
    qwk_message m;
    m.number = std::to_string(i + 1);
    m.to = i % 7 == 0 ? "JANE DOE" : "ALL";
    m.subject = "Message " + std::to_string(i);
    m.conference = static_cast<std::uint16_t>(i % 3 == 2 ? 7 : i % 3);
    // Message 700 is the one far larger than the others. The text of message 701, with the 128
    // bytes of a QWK header, comes to exactly 131072 bytes; the rest have fewer than 2,600.
    const std::size_t length = i == 700 ? 300000 : i == 701 ? 131072 - 128 : next(2600);
    while (m.body.size() < length) {
      const std::uint32_t r = next(100);
      // Of a hundred values, 0 to 7 end a line and 8 puts a zero byte into each fifth message. In
      // the other messages 8 joins 9 in giving 120 characters without a blank, long enough to be
      // broken; the rest give plain words.
      m.body += r < 8 ? E : r < 9 && i % 5 == 0 ? std::string(1, '\0') : r < 10 ? std::string(120, 'x') : "word ";
    }
    // The last piece may have gone past the length, by up to 119 characters, so the text is cut
    // back to exactly the size chosen.
    m.body.resize(length);
    p.messages.push_back(m);
  }
  const auto convert = [&](bool one_processor) {
    fixture_dirs d;
    write_packet(d.packet, p);
    write_text(d.cwd / "Config.Dov", "DOV_EchoStat echo.log\r\n");
    std::vector<std::string> args = qwk_args("pk/MESSAGES.DAT");
    // The first round makes a new mailbag and the second appends to it. The packet is written
    // again after each run, because the run before has used it up.
    for (int round = 0; round < 2; ++round) {
      run_options o;
      o.cwd = d.cwd.path();
      o.args = args;
      // taskset then starts the converter itself, bound to processor 0, with the same arguments
      // after it.
      if (one_processor) o.args.insert(o.args.begin(), {"-c", "0", bin("qwk2kyr")});
      const run_result r = run(one_processor ? taskset : bin("qwk2kyr"), o);
      EXPECT_EQ(r.status, 0) << r.err;
      write_packet(d.packet, p);
      args = qwk_args("pk/MESSAGES.DAT", "1", "1");
    }
    std::vector<std::string> files;
    for (const std::string& name : list_dir(d.cwd.path()))
      if (name != "pk") files.push_back(name + ":" + read_text(d.cwd / name));
    return files;
  };
  const std::vector<std::string> one = convert(true), many = convert(false);
  ASSERT_EQ(one.size(), many.size());
  // Compared as a plain truth value so that a failure prints the name of the file and not two
  // whole mailbags.
  for (std::size_t i = 0; i < one.size(); ++i)
    EXPECT_TRUE(one[i] == many[i]) << one[i].substr(0, one[i].find(':'));
  // Two empty directories would be equal as well; this shows that the runs wrote their files.
  EXPECT_GT(one.size(), 5u);
}

// Under a low limit on memory (ulimit -v) the helper threads that cannot
// be had are done without, and memory that cannot be had ends the run with
// code 4: never a crash, and the packet and directory as they were.
TEST(Qwk2KyrConversion, LowMemoryLimitConvertsOrEndsWithCode4) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers need more address space than any limit here leaves";
#endif
  const std::string prlimit = "/usr/bin/prlimit";
  if (!file_exists(prlimit)) GTEST_SKIP() << "no prlimit";
  qwk_packet p;
  for (int i = 0; i < 400; ++i) {
    qwk_message m;
    m.number = std::to_string(i + 1);
    m.body = std::string(static_cast<std::size_t>(100 + i * 7), 'w') + E;
    p.messages.push_back(m);
  }
  fixture_dirs normal;
  write_packet(normal.packet, p);
  // A run without a limit gives the files that each limited run ending with status 0 must match.
  ASSERT_EQ(run_qwk2kyr(normal.cwd.path(), qwk_args("pk/MESSAGES.DAT")).result.status, 0);
  int without_memory = 0;
  // Bytes of address space, from too little to likely enough. Which of them end with code 4
  // depends on the machine, so either outcome is accepted here and the count after the loop makes
  // sure that code 4 came up at least once.
  for (const char* limit : {"14000000", "20000000", "30000000", "50000000"}) {
    SCOPED_TRACE(limit);
    fixture_dirs d;
    write_packet(d.packet, p);
    run_options o;
    o.cwd = d.cwd.path();
    o.args = qwk_args("pk/MESSAGES.DAT");
    o.args.insert(o.args.begin(), {std::string("--as=") + limit, bin("qwk2kyr")});
    const run_result r = run(prlimit, o);
    ASSERT_TRUE(r.status == 0 || r.status == 4) << r.status << r.err;
    if (r.status == 0) {
      for (const std::string& name : list_dir(normal.cwd.path())) {
        if (name == "pk") continue;
        EXPECT_EQ(read_text(d.cwd / name), read_text(normal.cwd / name)) << name;
      }
    } else {
      ++without_memory;
      // Only the packet's directory is left: a run that ends for want of memory leaves no
      // half-written mailbag behind.
      EXPECT_EQ(list_dir(d.cwd.path()), std::vector<std::string>{"pk"});
      EXPECT_TRUE(file_exists(d.packet + "/MESSAGES.DAT"));
    }
  }
  EXPECT_GT(without_memory, 0) << "no limit was low enough to take code 4";
}

TEST(Qwk2KyrConversion, AppendModeContinuesTheMailbag) {
  fixture_dirs d;
  write_packet(d.packet, fixture_packet());
  ASSERT_EQ(run_qwk2kyr(d.cwd.path(), qwk_args("pk/MESSAGES.DAT")).result.status, 0);
  const std::string first_bag = read_text(d.cwd / "BAT1MAIL.KYR");
  const std::string first_index = read_text(d.cwd / "MAIL1IDX.KYR");
  const std::string first_summary = read_text(d.cwd / "SUMMARY1.KYR");

  write_packet(d.packet, fixture_packet());
  const qwk_run r = run_qwk2kyr(d.cwd.path(), qwk_args("pk/MESSAGES.DAT", "1", "1"));
  ASSERT_EQ(r.result.status, 0) << r.result.err;
  // The first run made six entries, so the bulletins go on from 7, and offsets count from the end
  // of the old mailbag. Messages 101 to 104 appear a second time under the same numbers.
  const expected_bag e = expected_entries(first_bag.size(), 7, false);
  EXPECT_EQ(read_text(d.cwd / "BAT1MAIL.KYR"), first_bag + e.mailbag);
  EXPECT_EQ(read_text(d.cwd / "MAIL1IDX.KYR"), first_index + e.index);
  EXPECT_EQ(read_text(d.cwd / "SUMMARY1.KYR"), first_summary + e.summary);
  // Welcome and news are left for a new mailbag.
  EXPECT_TRUE(file_exists(d.packet + "/WELCOME"));
  EXPECT_TRUE(file_exists(d.packet + "/NEWS"));
  // The total covers the whole mailbag, but the count to the user covers this run only: 12 and 4,
  // not 12 and 8.
  EXPECT_NE(box_text(r.screen, 1).find("12 messages converted (4 to you!)."), std::string::npos);
}

// A mailbag of FidoNet mail is answered with FidoNet packets: QWK
// messages are not added to it (code 19, everything as it was).
TEST(Qwk2KyrConversion, AppendToAFidoNetMailbagIsCode19) {
  fixture_dirs d;
  write_packet(d.packet, fixture_packet());
  // The program's name is on the third line, where the header of a QWK mailbag has QWK2KYR.
  const std::string bag = "1\r\n2\r\n=   PKT2KYR * FIDONET  * 2:200/207   =\r\n4\r\n";
  write_text(d.cwd / "BAT1MAIL.KYR", bag);
  // One whole record, so that there is an index to append to. Without an index the run would make
  // a new mailbag instead, as the next test shows.
  write_text(d.cwd / "MAIL1IDX.KYR", std::string(12, '\0'));
  const qwk_run r = run_qwk2kyr(d.cwd.path(), qwk_args("pk/MESSAGES.DAT", "1", "1"));
  EXPECT_EQ(r.result.status, 19) << r.result.err;
  ASSERT_TRUE(r.has_screen);
  const std::string shown = screen_text(r.screen);
  EXPECT_NE(shown.find("(FidoNet mail: use another node)"), std::string::npos) << shown;
  EXPECT_EQ(read_text(d.cwd / "BAT1MAIL.KYR"), bag);
  EXPECT_EQ(read_text(d.cwd / "MAIL1IDX.KYR"), std::string(12, '\0'));
  EXPECT_EQ(list_dir(d.cwd.path()), (std::vector<std::string>{"BAT1MAIL.KYR", "MAIL1IDX.KYR", "pk"}));
  EXPECT_TRUE(file_exists(d.packet + "/MESSAGES.DAT"));
}

// Append mode is asked for, but there is no index to go with the old mailbag. Both old files are
// replaced, numbering starts at 1 and the welcome screens are in the summary again.
TEST(Qwk2KyrConversion, AppendWithoutAnIndexMakesANewMailbag) {
  fixture_dirs d;
  write_packet(d.packet, fixture_packet());
  write_text(d.cwd / "BAT1MAIL.KYR", "old mailbag\r\n");
  write_text(d.cwd / "SUMMARY1.KYR", "old summary\r\n");
  ASSERT_EQ(run_qwk2kyr(d.cwd.path(), qwk_args("pk/MESSAGES.DAT", "1", "1")).result.status, 0);
  const expected_bag e = expected_entries(mailbag_file_header().size(), 1, false);
  EXPECT_EQ(read_text(d.cwd / "BAT1MAIL.KYR"), mailbag_file_header() + e.mailbag);
  EXPECT_EQ(read_text(d.cwd / "SUMMARY1.KYR"), summary_head + e.summary);
}

// A board writes a subject longer than the header's 25 characters on a
// "Subject: " line at the start of the text; the reader takes it from
// there, so it stays in the text as it is.
TEST(Qwk2KyrConversion, ExtendedSubjectLineStaysInTheText) {
  fixture_dirs d;
  qwk_packet p;
  qwk_message m;
  const std::string subject = "Re: Modem prices and where to buy them cheaply, in the city.";
  m.subject = subject.substr(0, 25);
  m.body = qwk_body({"Subject: " + subject, "", "The text."});
  p.messages = {m};
  write_packet(d.packet, p);
  ASSERT_EQ(run_qwk2kyr(d.cwd.path(), qwk_args("pk/MESSAGES.DAT")).result.status, 0);
  const std::string bag = read_text(d.cwd / "BAT1MAIL.KYR");
  EXPECT_NE(bag.find(" Subject:  Re: Modem prices and wher     Status:"), std::string::npos) << bag;
  // The empty line in front of "Subject:" is the one that closes the entry's header, so the line
  // is found as the first of the text.
  EXPECT_NE(bag.find("\r\n\r\nSubject: " + subject + "\r\n\r\nThe text.\r\n"), std::string::npos) << bag;
}

TEST(Qwk2KyrConversion, MarkReadSetsTheReadFlag) {
  fixture_dirs d;
  write_packet(d.packet, fixture_packet());
  ASSERT_EQ(run_qwk2kyr(d.cwd.path(), qwk_args("pk/MESSAGES.DAT", "1", "0", "1")).result.status, 0);
  // The flag 0x4000 is added to what each record has anyway: 1 becomes 0x4001 and 0 becomes
  // 0x4000.
  EXPECT_EQ(read_text(d.cwd / "MAIL1IDX.KYR"), expected_entries(mailbag_file_header().size(), 1, true).index);
}

TEST(Qwk2KyrConversion, MessageLimitStopsWithError22) {
  for (const bool from_config : {false, true}) {
    SCOPED_TRACE(from_config ? "limit from DOV_Limit" : "limit from the argument");
    fixture_dirs d;
    write_packet(d.packet, fixture_packet());
    write_text(d.packet + "/OLD.NDX", "x");
    if (from_config) write_text(d.cwd / "Config.Dov", "DOV_Limit 3\r\n");
    // With 65535 as the last argument the limit of the configuration file holds; with 3 the
    // argument sets it.
    const qwk_run r =
        run_qwk2kyr(d.cwd.path(), qwk_args("pk/MESSAGES.DAT", "1", "0", "0", "7", from_config ? "65535" : "3"));
    // Reaching the limit is shown on the screen only; the exit status stays 0.
    EXPECT_EQ(r.result.status, 0) << r.result.err;
    // Two bulletins and one message: the second message header stops it.
    const std::string index = read_text(d.cwd / "MAIL1IDX.KYR");
    EXPECT_EQ(index.size(), 3u * 12);
    // Byte 24 starts the third record, after the two bulletins, and its number is that of the
    // packet's first message.
    EXPECT_EQ(index.substr(24, 2), le16(101));
    EXPECT_TRUE(file_exists(d.packet + "/MESSAGES.DAT"));
    EXPECT_TRUE(file_exists(d.packet + "/OLD.NDX")) << "the packet stays whole";
    bool limit_shown = false, path_shown = false;
    for (int row = 0; row < r.screen.rows; ++row) {
      const std::string text = r.screen.row_text(row);
      limit_shown |= text.find("Number of messages exceeds 3.  Restart at file ...") != std::string::npos;
      path_shown |= text.find("pk/Messages.Dat") != std::string::npos;
    }
    EXPECT_TRUE(path_shown);
    EXPECT_TRUE(limit_shown);
  }
}

TEST(Qwk2KyrConversion, RunAgainAfterTheMessageLimitConvertsThePacket) {
  // The limit's box says to restart at MESSAGES.DAT: the packet must stay
  // whole, CONTROL.DAT and the bulletins included.
  fixture_dirs d;
  write_packet(d.packet, fixture_packet());
  ASSERT_EQ(run_qwk2kyr(d.cwd.path(), qwk_args("pk/MESSAGES.DAT", "1", "0", "0", "7", "3")).result.status, 0);
  for (const char* name : {"/CONTROL.DAT", "/MESSAGES.DAT", "/BLT-1"}) EXPECT_TRUE(file_exists(d.packet + name)) << name;
  const qwk_run again = run_qwk2kyr(d.cwd.path(), qwk_args("pk/MESSAGES.DAT"));
  ASSERT_EQ(again.result.status, 0) << again.result.err;
  // The second run does not append, so the three entries of the first are replaced and the index
  // is the same as if the limit had never been met.
  EXPECT_EQ(read_text(d.cwd / "MAIL1IDX.KYR"), expected_entries(mailbag_file_header().size(), 1, false).index);
  EXPECT_FALSE(file_exists(d.packet + "/CONTROL.DAT"));
  EXPECT_FALSE(file_exists(d.packet + "/MESSAGES.DAT"));
}

TEST(Qwk2KyrConversion, ProgressBoxDuringTheRun) {
  // Started by the reader, the screen is not blanked under the error box
  // that the limit brings, so the progress box shows what the run wrote.
  fixture_dirs d;
  // The run below gets no arguments, so the packet has to lie in the working directory itself, and
  // $$Active.Kyr stands for the reader that started it.
  write_packet(d.cwd.path(), fixture_packet());
  write_text(d.cwd / "$$Active.Kyr", "");
  write_text(d.cwd / "Config.Dov", "DOV_Limit 3\r\n");
  const qwk_run r = run_qwk2kyr(d.cwd.path(), {});
  ASSERT_EQ(r.result.status, 0) << r.result.err;
  const video_image& s = r.screen;
  EXPECT_EQ(box_text(s, 0), pad("Creating mailbag for: Jane Doe", 49));
  EXPECT_EQ(box_text(s, 1), pad("Mailbag coming from : Dov Test Board", 49));
  EXPECT_EQ(box_text(s, 2), pad("                      Springfield", 49));
  EXPECT_EQ(box_text(s, 3), pad("Converting mailbag to Bat1Mail.Kyr...", 49));
  // The limit stops the run after two bulletins and message 101, and those three are to the user.
  EXPECT_EQ(box_text(s, 4), pad("Working on message  : 3 (3 to you)", 49));
  // The box starts three rows above the three-quarter line, on row 15 of a 25-row screen. Labels
  // begin in column 15 and are 22 characters long, so the values start at 15 + 22 and their colour
  // is checked apart from the label's.
  const int top = s.rows * 3 / 4 - 3;
  EXPECT_EQ(s.at(top + 1, 15).attr, 0x0A);
  EXPECT_EQ(s.at(top + 1, 15 + 22).attr, 0x0F);
  EXPECT_EQ(s.at(top + 2, 15 + 22).attr, 0x0C);
  EXPECT_EQ(s.at(top + 3, 15 + 22).attr, 0x0C);
  EXPECT_EQ(s.at(top + 4, 15).attr, 0x0E);
  EXPECT_EQ(s.at(top + 5, 15).attr, 0x0B);
  EXPECT_EQ(s.at(top + 5, 15 + 22).attr, 0x0B);
  EXPECT_TRUE(file_exists(d.cwd / "MESSAGES.DAT"));
}

TEST(Qwk2KyrConversion, FilesInAnyLetterCase) {
  fixture_dirs d;
  qwk_packet p = fixture_packet();
  p.name_case = qwk_name_case::lower;
  p.files = {{"welcome", "Welcome!\r\n", {}},
             {"news", "\x1b[2J\x1b[3;5HNews\r\n", {}},
             {"blt-1", "Bulletin one\r\n", qwk_file::time{1991, 3, 5, 9, 5}}};
  write_packet(d.packet, p);
  write_text(d.packet + "/menu.txt", "menu");
  const qwk_run r = run_qwk2kyr(d.cwd.path(), qwk_args("pk/MESSAGES.DAT"));
  ASSERT_EQ(r.result.status, 0) << r.result.err;
  // Nothing is left, menu.txt included, although CONTROL.DAT names the menu file in capitals.
  EXPECT_EQ(list_dir(d.packet), std::vector<std::string>{});
  const std::string summary = read_text(d.cwd / "SUMMARY1.KYR");
  EXPECT_EQ(summary.substr(0, summary_head.size()), summary_head);
  EXPECT_NE(read_text(d.cwd / "BAT1MAIL.KYR").find(" Subject:  blt-1 "), std::string::npos);
}

TEST(Qwk2KyrConversion, ControlFilesOfOtherBoardsAndNodes) {
  // The bag id is eight characters: the board's id cut or filled with underscores to seven, then
  // the node. VERYLONGID on node B gives VERYLON and B. If the id is missing or blank, DOV100
  // takes its place.
  struct {
    const char* line5;
    const char* node;
    const char* bag_id;
  } cases[] = {
      {"1234,MYBBS", "1", "MYBBS__1"},
      {"1234,VERYLONGID", "B", "VERYLONB"},
      {"1234", "1", "DOV100_1"},
      {"1234,   ", "Z", "DOV100_Z"},
  };
  for (const auto& c : cases) {
    fixture_dirs d;
    qwk_packet p = fixture_packet();
    p.control.serial_and_id = c.line5;
    write_packet(d.packet, p);
    // Other-case leftovers of an earlier run are replaced.
    write_text(d.cwd / "bag_id.kyr", "OLDOLDOL");
    ASSERT_EQ(run_qwk2kyr(d.cwd.path(), qwk_args("pk/MESSAGES.DAT", c.node)).result.status, 0) << c.line5;
    EXPECT_EQ(read_text(d.cwd / "BAG_ID.KYR"), c.bag_id) << c.line5;
    EXPECT_FALSE(file_exists(d.cwd / "bag_id.kyr"));
    const std::string n = c.node;
    for (const std::string& name : {"USER" + n + ".KYR", "AREAS" + n + ".KYR", "ACCESS" + n + ".KYR",
                                   "BAT" + n + "MAIL.KYR", "MAIL" + n + "IDX.KYR", "SUMMARY" + n + ".KYR"})
      EXPECT_TRUE(file_exists(d.cwd / name)) << name;
  }
}

TEST(Qwk2KyrConversion, ConfigurationSearchOrder) {
  // The program directory's Config.Kyr is read last: run a copy of the
  // program from a directory of its own.
  scratch_dir program_dir;
  const std::string program = program_dir / "qwk2kyr";
  write_text(program, read_text(bin("qwk2kyr")));
  ::chmod(program.c_str(), 0755);
  write_text(program_dir / "CONFIG.KYR", "DOV_PointNet 3\r\n");
  // Each file holds a different number, so the number in the user record tells which one was read:
  // Config.Dov before Config.Kyr, and the program directory's only when the mail directory has
  // neither.
  struct {
    bool dov, kyr;
    unsigned point_net;
    bool dov_is_device = false;  // a link to one never ends: passed over like a directory
  } cases[] = {{true, true, 1}, {false, true, 2}, {false, false, 3}, {false, true, 2, true}};
  for (const auto& c : cases) {
    fixture_dirs d;
    write_packet(d.packet, fixture_packet());
    if (c.dov) write_text(d.cwd / "config.dov", "DOV_PointNet 1\r\n");
    if (c.dov_is_device) std::filesystem::create_symlink("/dev/zero", d.cwd / "Config.Dov");
    if (c.kyr) write_text(d.cwd / "Config.Kyr", "DOV_PointNet 2\r\n");
    run_options o;
    o.cwd = d.cwd.path();
    o.args = qwk_args("pk/MESSAGES.DAT");
    ASSERT_EQ(run(program, o).status, 0);
    // The point net is the first of the five numbers, at byte 33, after the name, the two zero
    // bytes, "A100" and the checksum.
    EXPECT_EQ(read_text(d.cwd / "USER1.KYR").substr(33, 2), le16(c.point_net)) << c.point_net;
  }
  // None anywhere: the defaults.
  fixture_dirs d;
  write_packet(d.packet, fixture_packet());
  ASSERT_EQ(run_qwk2kyr(d.cwd.path(), qwk_args("pk/MESSAGES.DAT")).result.status, 0);
  EXPECT_EQ(read_text(d.cwd / "USER1.KYR"), expected_user("JANE DOE", 30027, 0, 0, 0, 0));
}

TEST(Qwk2KyrConversion, OutputThatCannotBeCreatedIsError1) {
  // A directory of the same name cannot be opened as a file, even by a user whom permissions do
  // not stop. The echo log case names a directory that does not exist.
  struct {
    const char* config;
    const char* blocker;  // a directory in the way of the file
  } cases[] = {
      {"DOV_EchoStat nodir/echo.log\r\n", nullptr},
      {"", "BAT1MAIL.KYR"},
      {"", "SUMMARY1.KYR"},
      {"", "USER1.KYR"},
  };
  for (const auto& c : cases) {
    fixture_dirs d;
    write_packet(d.packet, fixture_packet());
    write_text(d.cwd / "Config.Dov", c.config);
    if (c.blocker) ::mkdir((d.cwd / c.blocker).c_str(), 0700);
    const qwk_run r = run_qwk2kyr(d.cwd.path(), qwk_args("pk/MESSAGES.DAT"));
    EXPECT_EQ(r.result.status, 1) << c.config << (c.blocker ? c.blocker : "");
    // Stopped before the messages: the packet's messages are still there.
    EXPECT_TRUE(file_exists(d.packet + "/MESSAGES.DAT"));
  }
}

TEST(Qwk2KyrConversion, UnusableEchoLogNameWritesNoLog) {
  fixture_dirs d;
  write_packet(d.packet, fixture_packet());
  write_text(d.cwd / "Config.Dov", "DOV_EchoStat ECHO LOG\r\n");
  ASSERT_EQ(run_qwk2kyr(d.cwd.path(), qwk_args("pk/MESSAGES.DAT")).result.status, 0);
  // Neither the whole name nor its first word may turn up as a file, and the conversion itself
  // still ends with status 0.
  EXPECT_FALSE(file_exists(d.cwd / "ECHO"));
  EXPECT_FALSE(file_exists(d.cwd / "ECHO LOG"));
}

}  // namespace
}  // namespace dov::test
