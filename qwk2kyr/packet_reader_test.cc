#include "qwk2kyr/packet_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dov::qwk {
namespace {

// CONTROL.DAT from its lines, each ended by CR LF.
std::string control_text(const std::vector<std::string>& lines) {
  std::string out;
  // The last line is ended too, so a test that needs an unended line appends text or cuts off the
  // final two characters.
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

std::vector<std::string> good_lines() {
  return {"My Board", "Springfield", "555-1212", "John Doe, Sysop", "1234,MYBBS", "01-01-91,00:00:00", "jane doe",
          "", "0", "0", "2", "0", "Main", "1", "General", "300", "Big", "WELCOME", "NEWS", "GOODBYE"};
}

control_result parse(const std::string& text) {
  memory_source source(text);
  return parse_control(source);
}

TEST(ControlDat, GoodFile) {
  const control_result r = parse(control_text(good_lines()));
  ASSERT_EQ(r.error, 0);
  const control_data& d = r.data;
  EXPECT_EQ(d.board_name, "My Board");
  EXPECT_EQ(d.board_city, "Springfield");
  EXPECT_EQ(d.description, "My Board * Springfield * 555-1212");
  EXPECT_EQ(d.sysop, "John Doe");
  EXPECT_EQ(d.board_id, "MYBBS");
  EXPECT_EQ(d.user_shown, "jane doe                 ");
  EXPECT_EQ(d.user_name, "JANE DOE                 ");
  EXPECT_EQ(d.areas[0], "Main");
  EXPECT_EQ(d.areas[1], "General");
  // 300 - 256 = 44, so a conference number cut to its low byte would show up here.
  EXPECT_EQ(d.areas[44], "");  // conference 300 has no area of its number
  // Conference 300 stays in the list of conferences below but does not raise the highest area.
  EXPECT_EQ(d.highest_area, 1u);
  EXPECT_EQ(d.conferences, (std::vector<std::pair<std::uint16_t, std::string>>{{0, "Main"}, {1, "General"}, {300, "Big"}}));
  EXPECT_EQ(d.welcome_file, "WELCOME");
  EXPECT_EQ(d.news_file, "NEWS");
  EXPECT_EQ(d.goodbye_file, "GOODBYE");
  EXPECT_EQ(d.menu_file, "");
}

// One line of the good file replaced; what the values become.
struct line_case {
  const char* name;
  int line;  // 1-based
  std::string text;
  // A pointer to member lets one loop check a different string of the result in each case.
  std::string control_data::*field;
  std::string expected;
};

TEST(ControlDat, LineRules) {
  // The zero byte case gives its length of 8 explicitly, because a string built from the bare
  // literal would already stop at "My". The expected user names include the blanks that fill them
  // to 25 characters.
  const line_case cases[] = {
      {"sysop without title", 4, "John Doe", &control_data::sysop, "John Doe"},
      {"empty sysop", 4, "", &control_data::sysop, ""},
      {"sysop cut to 25", 4, std::string(30, 's'), &control_data::sysop, std::string(25, 's')},
      {"long identifier", 5, "1234,VERYLONGID", &control_data::board_id, "VERYLONG"},
      {"no identifier", 5, "1234", &control_data::board_id, ""},
      {"empty fields skipped", 5, ",,1234,,MYBBS,x", &control_data::board_id, "MYBBS"},
      {"board name cut to 25", 1, std::string(30, 'b'), &control_data::board_name, std::string(25, 'b')},
      {"user name cut to 25", 7, std::string(30, 'u'), &control_data::user_name, std::string(25, 'U')},
      {"only a to z upper-cased", 7, "j\x84rg o'neil", &control_data::user_name, "J\x84RG O'NEIL              "},
      {"welcome cut to 12", 18, "WELCOMESCREEN.TXT", &control_data::welcome_file, "WELCOMESCREE"},
      {"welcome with a directory", 18, "..\\WELCOME", &control_data::welcome_file, ""},
      {"news with a drive", 19, "C:NEWS", &control_data::news_file, ""},
      {"goodbye with a path", 20, "/etc/passwd", &control_data::goodbye_file, ""},
      {"menu with a directory", 8, "..\\CONFIG.SYS", &control_data::menu_file, ""},
      {"menu plain", 8, "MENU.TXT", &control_data::menu_file, "MENU.TXT"},
      {"zero byte ends a line", 1, std::string("My\0Board", 8), &control_data::board_name, "My"},
  };
  for (const line_case& c : cases) {
    std::vector<std::string> lines = good_lines();
    lines[static_cast<std::size_t>(c.line - 1)] = c.text;
    const control_result r = parse(control_text(lines));
    EXPECT_EQ(r.error, 0) << c.name;
    EXPECT_EQ(r.data.*c.field, c.expected) << c.name;
  }
}

// An empty city or phone is left out together with its " * ", but an empty board name still leaves
// the separator before the city. In the last case 25 + 3 + 25 characters make 53 before the phone
// is even added, so the cut to 50 drops the city's last three.
TEST(ControlDat, BoardDescription) {
  struct {
    const char* name;
    const char* city;
    const char* phone;
    std::string expected;
  } cases[] = {
      {"My Board", "", "555-1212", "My Board * 555-1212"},
      {"", "Springfield", "", " * Springfield"},
      {"", "", "", ""},
      {"Board Name Of 25 Letters.", "City Name Of 25 Letters..", "Phone 25", "Board Name Of 25 Letters. * City Name Of 25 Letter"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = good_lines();
    lines[0] = c.name;
    lines[1] = c.city;
    lines[2] = c.phone;
    EXPECT_EQ(parse(control_text(lines)).data.description, c.expected) << c.name;
  }
}

// A line is complete at 79 characters, so the CR LF behind them is read as an empty line of its
// own. That becomes the city, "Springfield" moves to the phone and the phone number to the sysop.
TEST(ControlDat, A79CharacterLineShiftsEveryLineAfterIt) {
  std::vector<std::string> lines = good_lines();
  lines[0] = std::string(79, 'B');
  const control_result r = parse(control_text(lines));
  EXPECT_EQ(r.data.board_name, std::string(25, 'B'));
  EXPECT_EQ(r.data.board_city, "");
  EXPECT_EQ(r.data.description, std::string(25, 'B') + " * Springfield");
  EXPECT_EQ(r.data.sysop, "555-1212");
}

TEST(ControlDat, ConferenceTable) {
  std::vector<std::string> lines = good_lines();
  lines.erase(lines.begin() + 10, lines.begin() + 17);
  lines.insert(lines.begin() + 10, {"3", "0", "", "7", "Seven", "255", std::string(40, 'n'), "65535", "Huge"});
  const control_result r = parse(control_text(lines));
  ASSERT_EQ(r.error, 0);
  EXPECT_EQ(r.data.areas[0], "");  // named empty by the packet
  EXPECT_EQ(r.data.areas[7], "Seven");
  EXPECT_EQ(r.data.areas[255], std::string(30, 'n'));
  // 65535 has no area of its number, so 255 is the highest.
  EXPECT_EQ(r.data.highest_area, 255u);
  EXPECT_EQ(r.data.welcome_file, "WELCOME");
}

// "Local" stands only when no pair names area 0; a pair that gives it an empty name leaves it
// empty, as the test above shows. The count "0" announces the single pair 5, "Five".
TEST(ControlDat, DefaultAreaZeroIsLocal) {
  std::vector<std::string> lines = good_lines();
  lines[10] = "0";
  lines.erase(lines.begin() + 11, lines.begin() + 17);
  lines.insert(lines.begin() + 11, {"5", "Five"});
  const control_result r = parse(control_text(lines));
  ASSERT_EQ(r.error, 0);
  EXPECT_EQ(r.data.areas[0], "Local");
  EXPECT_EQ(r.data.areas[5], "Five");
  EXPECT_EQ(r.data.highest_area, 5u);
}

TEST(ControlDat, FilesThatEndTooSoon) {
  const std::string good = control_text(good_lines());
  struct {
    const char* name;
    std::string text;
    int error;
  } cases[] = {
      {"empty", "", 2},
      {"ends after line 6", control_text({"a", "b", "c", "d", "e", "f"}), 14},
      {"line 7 without line end", control_text({"a", "b", "c", "d", "e", "f"}) + "jane", 14},
      {"ends after line 3", control_text({"a", "b", "c"}), 2},
      {"goodbye without line end", good.substr(0, good.size() - 2), 2},
      {"no goodbye line", good.substr(0, good.size() - 9), 2},
      {"conference numbers missing", control_text({"a", "b", "c", "d", "e", "f", "g", "", "0", "3", "1", "Main",
                                                   "General"}),
       2},
      {"65535 conferences announced", control_text({"a", "b", "c", "d", "e", "f", "g", "", "0", "0", "65535", "0",
                                                    "Main"}),
       2},
      {"0x1A in the middle", good.substr(0, 40) + "\x1a" + good.substr(40), 2},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.text).error, c.error) << c.name;
  // Reading stops at the goodbye line, so what follows it cannot cause an error.
  EXPECT_EQ(parse(good + "extra lines\r\nafter goodbye").error, 0);
}

TEST(ControlDat, TenThousandCharacterLines) {
  // Every 79 characters are a line of their own: the table is filled with
  // pieces, long before the file ends.
  std::vector<std::string> lines = good_lines();
  for (std::string& l : lines) l += std::string(10000, 'z');
  control_result r = parse(control_text(lines));
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.data.board_name, "My Boardzzzzzzzzzzzzzzzzz");
  EXPECT_EQ(r.data.board_city, std::string(25, 'z'));
  // 10000 characters give 126 whole pieces of 79 and a rest of 46. A full piece needs no line end,
  // and the goodbye name is not shortened as the welcome and news names are.
  r = parse(std::string(10000, 'x'));
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.data.goodbye_file, std::string(79, 'x'));
}

// Only the first eight lines are counted, so a complete file gives 8 and not 20.
TEST(ControlDat, LinesDoneTellWhatWasReached) {
  EXPECT_EQ(parse(control_text({"a", "b", "c"})).lines_done, 3);
  EXPECT_EQ(parse(control_text(good_lines())).lines_done, 8);
}

// Pads with blanks to 128 bytes and ignores any characters beyond them.
block header_block(const std::string& fields) {
  block b;
  b.fill(' ');
  for (std::size_t i = 0; i < fields.size() && i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(fields[i]);
  return b;
}

TEST(MessageHeader, Fields) {
  std::string raw(128, ' ');
  raw.replace(0, 1, "*");
  raw.replace(1, 7, "   1234");
  raw.replace(8, 8, "07-04-91");
  raw.replace(16, 5, "13:45");
  raw.replace(21, 8, "JANE DOE");
  raw.replace(46, 4, "John");
  raw.replace(71, 5, "Hello");
  raw.replace(108, 8, "77      ");
  raw.replace(116, 6, "3     ");
  // The low byte comes first: 0x2C + 256 * 0x01 = 44 + 256 = 300.
  raw[123] = 0x2C;
  raw[124] = 0x01;  // conference 300
  // The block needs a name of its own: the header's text fields are views into it and must not
  // outlive it.
  const block b = header_block(raw);
  const message_header h = parse_header(b);
  EXPECT_EQ(h.status, '*');
  EXPECT_EQ(h.number, 1234);
  EXPECT_EQ(h.date, "07-04-91");
  EXPECT_EQ(h.time, "13:45");
  EXPECT_EQ(h.to, "JANE DOE                 ");
  EXPECT_EQ(h.from.substr(0, 4), "John");
  EXPECT_EQ(h.subject.size(), 25u);
  EXPECT_EQ(h.reference, 77);
  EXPECT_EQ(h.block_count, 3);
  EXPECT_EQ(h.conference, 300);
}

// Reading stops at the first character that is no digit, and the value wraps at 16 bits: 999999 -
// 15 * 65536 = 16959, and -1 becomes 65535. The count 0 is reported as it stands here; only
// blocks_of() raises it to 1.
TEST(MessageHeader, JunkFieldsReadAsNumbersAsFarAsTheyAreDecimal) {
  struct {
    const char* blocks;
    std::uint16_t expected;
  } cases[] = {{"      ", 0}, {"abc   ", 0}, {"999999", 16959}, {"-1    ", 65535}, {" 12x  ", 12}};
  for (const auto& c : cases) {
    // The bytes around the field are neither blanks nor digits, so reading beyond its six
    // characters would not go unnoticed as padding.
    std::string raw(128, '\xFF');
    raw.replace(116, 6, c.blocks);
    const block b = header_block(raw);
    EXPECT_EQ(parse_header(b).block_count, c.expected) << c.blocks;
  }
}

TEST(PlainFileName, Table) {
  EXPECT_TRUE(plain_file_name("WELCOME.ANS"));
  EXPECT_TRUE(plain_file_name(".."));  // names a directory, never an ordinary file
  EXPECT_FALSE(plain_file_name("..\\CONFIG.SYS"));
  EXPECT_FALSE(plain_file_name("C:X"));
  EXPECT_FALSE(plain_file_name("a/b"));
}

TEST(BoardMayDelete, TheUsersFilesAndUnsentRepliesAreKept) {
  struct delete_case {
    const char* name;
    bool may;
  };
  const delete_case cases[] = {
      {"GOODBYE", true},       {"DOOR.MNU", true},      {"NOTES.TXT", true},     {"HELLO.NDX", true},
      // Mailbag files of any board and node, and the reader's.
      {"Bat2Mail.Kyr", false}, {"config.kyr", false},   {"Response.Kyr", false}, {"ORIGIN.KYR", false},
      {"CONFS1.KYR", false},   {"anything.kyr", false}, {"Config.Dov", false},
      // Reply packets and packed packets of any board.
      {"MYBBS.REP", false},    {"mybbs.rep", false},    {"OTHERBBS.REP", false}, {"BOARD.QWK", false},
      {"MYBBS.REPX", true},
      // The message file of this board; reply texts, and "??.MSG" as the
      // reader's deletion finds them (NO.MSG too).
      {"MyBbs.Msg", false},    {"4.MSG", false},        {"123456.msg", false},   {"4a.MSG", false},
      {"NO.MSG", false},       {"ABC.MSG", true},
  };
  // "MyBbs.Msg" is kept only because the identifier matches it without regard to case; "ABC.MSG"
  // has three letters and matches no rule.
  for (const delete_case& c : cases) EXPECT_EQ(board_may_delete(c.name, "MYBBS"), c.may) << c.name;
  // Without a board identifier the board's message file is not known.
  EXPECT_TRUE(board_may_delete("MYBBS.MSG", ""));
}

}  // namespace
}  // namespace dov::qwk
