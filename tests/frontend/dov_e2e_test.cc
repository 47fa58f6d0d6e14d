// Dov run end to end: key scripts drive the dialogs, the screen is read
// back from the video file, and stand-ins named like the converters record
// the arguments they are started with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/backdrop.h"
#include "frontend/logo.h"
#include "frontend/text.h"
#include "platform/video_file.h"
#include "tests/support/e2e.h"

namespace dov {
namespace {
namespace fs = std::filesystem;

// The attribute under the cursor of the screen handed to dov.
constexpr std::uint8_t user_attr = 0x1E;

const char* const converter_names[] = {"Archive", "Pkt2Kyr", "Kyr2Pkt", "Qwk2Kyr", "Kyr2Rep", "KySplice",
                                       "KySlice", "Vms2Kyr", "Kyr2Vms", "ReFlag",  "UnPost",  "Esc2Txt"};
constexpr int stand_in_status = 42;

// A program directory: a copy of dov and, unless `with_converters` is
// false, a recording stand-in for every converter. The names on disk vary
// in letter case and in the ".Exe" ending, as users keep them.
struct program_dir {
  test::scratch_dir dir;
  std::string dov;

  explicit program_dir(bool with_converters = true) {
    dov = dir / "dov";
    fs::copy_file(test::bin("dov"), dov);
    if (!with_converters) return;
    for (int n = 0; n < 12; ++n) {
      std::string name = converter_names[n];
      if (n % 3 == 1) name += ".Exe";
      if (n % 4 == 2)
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      write_stand_in(dir / name);
    }
  }

  static void write_stand_in(const std::string& path) {
    test::write_text(path,
                     "#!/bin/sh\n"
                     "{ printf '%s\\n' \"$0\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$DOV_RECORD\"\n"
                     "exit " + std::to_string(stand_in_status) + "\n");
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  }
};

struct outcome {
  test::run_result result;
  std::optional<video_image> screen;
  std::vector<std::string> recorded;  // argument 0 and the seven arguments; empty when nothing ran
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

const std::string setpriv_path = "/usr/bin/setpriv";
// The source picker's mask of conversion 3.
const std::string qwk_mask = "Messages.Dat;*.QWK";

// A key script from a short form: named keys as they stand, a lone
// character as that character's key.
std::string key_script(const std::string& keys) {
  std::istringstream in(keys);
  std::string script;
  for (std::string token; in >> token;) {
    if (token.size() == 1) token = token == "\"" || token == "\\" ? "\"\\" + token + "\"" : "\"" + token + "\"";
    script += token + "\n";
  }
  return script;
}

// Runs dov in `work` on a handed-over screen of `rows` rows, blank in
// user_attr with the cursor at row 4, column 10.
// With `as_nobody` it runs as user nobody (through setpriv), for whom
// permissions count even when the tests run as root.
outcome run_dov(const program_dir& prog, const test::scratch_dir& work, const std::string& keys,
                const std::vector<std::string>& args = {}, int rows = 25,
                const std::map<std::string, std::string>& env = {}, bool as_nobody = false) {
  video_image handed;
  handed.rows = rows;
  handed.cells.assign(static_cast<std::size_t>(rows * 80), screen::cell{' ', 0x07});
  handed.cells[4 * 80 + 10].attr = user_attr;
  handed.cursor_row = 4;
  handed.cursor_col = 10;
  write_video_file(work / "screen.vid", handed);
  test::write_text(work / "keys.txt", key_script(keys));
  // A record left by an earlier run in the same directory must not pass for this one's.
  fs::remove(work / "record.txt");
  test::run_options o;
  o.cwd = work.path();
  o.args = args;
  o.env = env;
  o.env["DOV_VIDEO"] = work / "screen.vid";
  o.env["DOV_KEYS"] = work / "keys.txt";
  o.env["DOV_ROWS"] = std::to_string(rows);
  o.env["DOV_RECORD"] = work / "record.txt";
  outcome out;
  if (as_nobody) {
    // nobody writes the screen and the record into the scratch directory.
    fs::permissions(work.path(), fs::perms::all);
    fs::permissions(work / "screen.vid", fs::perms::all);
    o.args.insert(o.args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", prog.dov});
    out.result = test::run(setpriv_path, o);
  } else {
    out.result = test::run(prog.dov, o);
  }
  out.screen = read_video_file(work / "screen.vid");
  out.recorded = lines_of(test::read_text(work / "record.txt"));
  return out;
}

std::string text_at(const video_image& v, int row, int col, int length) {
  return v.row_text(row).substr(static_cast<std::size_t>(col), static_cast<std::size_t>(length));
}

std::string canonical(const std::string& path) { return fs::canonical(path).string(); }

void expect_quit_screen(const outcome& o, int rows) {
  EXPECT_EQ(o.result.status, 0) << o.result.err;
  EXPECT_TRUE(o.recorded.empty()) << "no converter runs";
  ASSERT_TRUE(o.screen.has_value());
  const video_image& v = *o.screen;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 80; ++c) {
      ASSERT_EQ(v.at(r, c).ch, ' ') << r << "," << c;
      ASSERT_EQ(v.at(r, c).attr, user_attr) << r << "," << c;
    }
  EXPECT_EQ(v.cursor_row, rows - 3);
  EXPECT_EQ(v.cursor_col, 0);
  EXPECT_TRUE(v.cursor_visible);
}

TEST(DovQuit, EscAtEachDialogBlanksTheScreenInTheUsersColour) {
  // Conversion 0 asks every question; the stand-in picks the only file.
  const std::vector<std::string> scripts = {
      "Esc",                                        // conversion menu
      "Enter Esc",                                  // source picker
      "Enter m Enter Esc",                          // node
      "Enter m Enter Enter Esc",                    // sort
      "Enter m Enter Enter Enter Esc",              // append
      "Enter m Enter Enter Enter Enter Esc",        // read
  };
  program_dir prog;
  for (int rows : {25, 50}) {
    for (const std::string& keys : scripts) {
      SCOPED_TRACE(keys + " rows " + std::to_string(rows));
      test::scratch_dir work;
      test::write_text(work / "mail.kyr", "x");
      expect_quit_screen(run_dov(prog, work, keys, {}, rows), rows);
    }
  }
}

TEST(DovQuit, EscInTheSourcePickerOfEveryConversionThatHasOne) {
  program_dir prog;
  for (const char* key : {"1", "2", "3", "4", "7", "8", "9", "b"}) {
    SCOPED_TRACE(key);
    test::scratch_dir work;
    expect_quit_screen(run_dov(prog, work, std::string(key) + " Enter Esc"), 25);
  }
}

TEST(DovLaunch, C3WithoutDialogsPassesTheDefaults) {
  program_dir prog;
  test::scratch_dir work;
  const outcome o = run_dov(prog, work, "", {"/c3"});
  EXPECT_EQ(o.result.status, stand_in_status) << "the converter's status is the run's";
  ASSERT_EQ(o.recorded.size(), 8u);
  EXPECT_EQ(o.recorded[0], prog.dir / "Qwk2Kyr");
  EXPECT_EQ(std::vector<std::string>(o.recorded.begin() + 1, o.recorded.end()),
            (std::vector<std::string>{"Messages.Dat", "1", "0", "0", "0", std::to_string(user_attr), "65535"}));
}

TEST(DovLaunch, SwitchesReachTheConverter) {
  program_dir prog;
  test::scratch_dir work;
  const outcome o = run_dov(prog, work, "", {"/cArchive", "/nz", "/oSubject", "/append", "/fRead", "/l0", "/sold.kyr"});
  ASSERT_EQ(o.recorded.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(o.recorded.begin() + 1, o.recorded.end()),
            (std::vector<std::string>{"old.kyr", "Z", "3", "1", "1", std::to_string(user_attr), "0"}));
  const outcome bad_node = run_dov(prog, work, "", {"/c2", "/n0", "/l70000"});
  ASSERT_EQ(bad_node.recorded.size(), 8u);
  EXPECT_EQ(bad_node.recorded[1], "Bat1Mail.Kyr");
  EXPECT_EQ(bad_node.recorded[2], "1");
  EXPECT_EQ(bad_node.recorded[7], "4464");
}

TEST(DovLaunch, Conversion4WithAChosenFilePassesItsDirectoryAndMask) {
  program_dir prog;
  test::scratch_dir work;
  fs::create_directory(work / "reply");
  test::write_text(work / "reply/01.MSG", "r");
  test::write_text(work / "reply/notes.txt", "n");
  // 4 moves the bar to row 4; r walks into reply/, 0 finds 01.MSG; node 1.
  const outcome o = run_dov(prog, work, "4 Enter r Enter 0 Enter Enter");
  EXPECT_EQ(o.result.status, stand_in_status) << o.result.err;
  ASSERT_EQ(o.recorded.size(), 8u);
  EXPECT_EQ(o.recorded[0], prog.dir / "Kyr2Rep.Exe");
  EXPECT_EQ(o.recorded[1], canonical(work / "reply") + "/*.Msg");
  EXPECT_EQ(o.recorded[2], "1");
}

TEST(DovLaunch, Conversion9WithNodeBPassesItsIndexName) {
  program_dir prog;
  test::scratch_dir work;
  test::write_text(work / "MAIL1IDX.KYR", "i");
  std::string keys = "9 Enter M Enter";
  for (int i = 0; i < 10; ++i) keys += " Down";
  keys += " Enter Enter";  // node B, then no messages read
  const outcome o = run_dov(prog, work, keys);
  ASSERT_EQ(o.recorded.size(), 8u) << o.result.err;
  EXPECT_EQ(std::vector<std::string>(o.recorded.begin() + 1, o.recorded.end()),
            (std::vector<std::string>{"MailBIdx.Kyr", "B", "0", "0", "0", std::to_string(user_attr), "65535"}));
  ASSERT_TRUE(o.screen.has_value());
  EXPECT_EQ(text_at(*o.screen, 24, 0, 34), "ReFlag  \xB3 NodeB        UnRead    \xB3");
}

TEST(DovLaunch, Conversion3FullChainSetsEveryAnswer) {
  program_dir prog;
  test::scratch_dir work;
  test::write_text(work / "MESSAGES.DAT", "m");
  const outcome o = run_dov(prog, work, "3 Enter M Enter Down Down Enter Down Enter End Enter");
  ASSERT_EQ(o.recorded.size(), 8u) << o.result.err;
  EXPECT_EQ(std::vector<std::string>(o.recorded.begin() + 1, o.recorded.end()),
            (std::vector<std::string>{canonical(work / "MESSAGES.DAT"), "3", "0", "1", "1",
                                      std::to_string(user_attr), "65535"}));
}

// Typing a choice's character shows that choice, as the arrow keys would;
// Enter takes it.
TEST(DovLaunch, TypedCharactersShowTheirChoice) {
  program_dir prog;
  test::scratch_dir work;
  test::write_text(work / "MESSAGES.DAT", "m");
  const outcome node = run_dov(prog, work, "3 Enter M Enter B");
  ASSERT_TRUE(node.screen.has_value());
  EXPECT_EQ(text_at(*node.screen, 19, 41, 3), " B ");
  const outcome o = run_dov(prog, work, "3 Enter M Enter b Enter a Enter A Enter");
  ASSERT_EQ(o.recorded.size(), 8u) << o.result.err;
  EXPECT_EQ(std::vector<std::string>(o.recorded.begin() + 2, o.recorded.begin() + 6),
            (std::vector<std::string>{"B", "0", "1", "1"}));
  const outcome back = run_dov(prog, work, "3 Enter M Enter 7 Enter a d Enter n Enter");
  ASSERT_EQ(back.recorded.size(), 8u) << back.result.err;
  EXPECT_EQ(std::vector<std::string>(back.recorded.begin() + 2, back.recorded.begin() + 6),
            (std::vector<std::string>{"7", "0", "0", "0"}));
}

// The mouse in the lists: a click moves the bar, a click on the bar
// chooses, the wheel moves the bar one row.
TEST(DovLaunch, MouseChoosesInEveryKindOfList) {
  program_dir prog;
  test::scratch_dir work;
  test::write_text(work / "MESSAGES.DAT", "m");
  const auto click = [](int col, int row) {
    const std::string at = std::to_string(col) + ":" + std::to_string(row);
    return "mouse:L:" + at + " mouse:-:" + at + " ";
  };
  // Menu rows 15.. (conversion 3 on row 18); picker entries from row 6
  // (MESSAGES.DAT on row 7, after <parent>/); the node cell at row 19,
  // columns 41-43; the append and read cells at row 19.
  const std::string script = click(30, 18) + click(30, 18) + "wheel:down:60:10 " + click(60, 7) + "wheel:down:42:19 " +
                             click(42, 19) + click(10, 3) + "wheel:down:33:19 " + click(33, 19) + click(33, 19);
  const outcome o = run_dov(prog, work, script);
  ASSERT_EQ(o.recorded.size(), 8u) << o.result.err;
  EXPECT_EQ(o.recorded[0], prog.dir / "Qwk2Kyr");
  EXPECT_EQ(std::vector<std::string>(o.recorded.begin() + 1, o.recorded.begin() + 6),
            (std::vector<std::string>{canonical(work / "MESSAGES.DAT"), "2", "0", "1", "0"}));
  // The sort menu: a click on an item moves the bar, a second chooses it.
  const outcome sort = run_dov(prog, work, "6 Enter Enter " + click(30, 19) + click(30, 19));
  ASSERT_EQ(sort.recorded.size(), 8u) << sort.result.err;
  EXPECT_EQ(sort.recorded[3], "3");
}

TEST(DovLaunch, SortMenuTakesAHotKeyAtOnce) {
  program_dir prog;
  test::scratch_dir work;
  test::write_text(work / "a.kyr", "a");
  const outcome o = run_dov(prog, work, "6 Enter Enter 3", {}, 25);
  ASSERT_EQ(o.recorded.size(), 8u) << o.result.err;
  EXPECT_EQ(o.recorded[1], "Bat1Mail.Kyr");
  EXPECT_EQ(o.recorded[3], "3");
}

TEST(DovLaunch, SourceSwitchNamingADirectoryStartsThePickerThere) {
  program_dir prog;
  test::scratch_dir work;
  fs::create_directory(work / "in");
  test::write_text(work / "in/X.PKT", "p");
  test::write_text(work / "Y.PKT", "p");
  // The picker opens in in/; conversion 1 keeps the chosen file's directory.
  // Letter case does not matter in the name of the directory, nor a '/' after it.
  for (const char* source : {"/sin", "/sIN", "/sIN/", "/s./In//"}) {
    SCOPED_TRACE(source);
    const outcome o = run_dov(prog, work, "1 Enter X Enter Enter Enter Enter", {source});
    ASSERT_EQ(o.recorded.size(), 8u) << o.result.err;
    EXPECT_EQ(o.recorded[1], canonical(work / "in") + "/*.Pkt");
  }
  // A value that names no directory starts it in the current directory.
  const outcome here = run_dov(prog, work, "1 Enter Y Enter Enter Enter Enter", {"/sD:"});
  ASSERT_EQ(here.recorded.size(), 8u) << here.result.err;
  EXPECT_EQ(here.recorded[1], canonical(work.path()) + "/*.Pkt");
}

// Without a terminal and without DOV_VIDEO there is nothing to ask on.
TEST(DovErrors, DialogsWithoutAScreenStopWithStatus2) {
  program_dir prog;
  test::scratch_dir work;
  test::write_text(work / "keys.txt", "Enter\n");
  test::run_options o;
  o.cwd = work.path();
  o.env["DOV_KEYS"] = work / "keys.txt";
  const test::run_result r = test::run(prog.dov, o);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
  EXPECT_NE(r.err.find("/c"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST(DovErrors, Conversion11WithoutASourceStopsWithCode1) {
  program_dir prog;
  test::scratch_dir work;
  const outcome o = run_dov(prog, work, "", {"/c11"});
  EXPECT_EQ(o.result.status, 1);
  EXPECT_TRUE(o.recorded.empty());
  ASSERT_TRUE(o.screen.has_value());
  // The box covers rows 10 to 14: heading, message, detail.
  EXPECT_EQ(text_at(*o.screen, 12, 10, 59).find("I cannot open file ..."), 18u);
  EXPECT_NE(o.screen->row_text(13).find("(no source specified)"), std::string::npos);
  EXPECT_EQ(o.screen->at(0, 0).attr, user_attr);
}

TEST(DovErrors, MissingConverterIsCode20EvenWithOneOnPath) {
  program_dir prog(false);
  test::scratch_dir elsewhere;
  program_dir::write_stand_in(elsewhere / "Qwk2Kyr");
  test::scratch_dir work;
  program_dir::write_stand_in(work / "Qwk2Kyr.Exe");
  const std::string path = std::string(std::getenv("PATH") ? std::getenv("PATH") : "");
  const outcome o = run_dov(prog, work, "", {"/c3"}, 25, {{"PATH", elsewhere.path() + ":" + path}});
  EXPECT_EQ(o.result.status, 20);
  EXPECT_TRUE(o.recorded.empty());
  ASSERT_TRUE(o.screen.has_value());
  // The file looked for, as programs are named here.
  const std::string detail = prog.dir / "qwk2kyr (2)";
  if (detail.size() <= 59) {
    EXPECT_NE(o.screen->row_text(13).find(detail), std::string::npos) << o.screen->row_text(13);
  }
  // Without a screen the lines go to standard error.
  test::run_options quiet;
  quiet.cwd = work.path();
  quiet.args = {"/c3"};
  const test::run_result r = test::run(prog.dov, quiet);
  EXPECT_EQ(r.status, 20);
  EXPECT_NE(r.err.find(detail), std::string::npos) << r.err;
}

// The converter is looked for as soon as the conversion is chosen: no
// question is asked for one that cannot run.
TEST(DovErrors, MissingConverterEndsRightAfterTheMenu) {
  program_dir prog(false);
  program_dir::write_stand_in(prog.dir / "Qwk2Kyr");
  test::scratch_dir work;
  test::write_text(work / "MESSAGES.DAT", "m");
  for (const char* key : {"0", "1", "5", "7", "b"}) {
    SCOPED_TRACE(key);
    const outcome o = run_dov(prog, work, std::string(key) + " Enter");
    EXPECT_EQ(o.result.status, 20) << o.result.err;
    ASSERT_TRUE(o.screen.has_value());
    EXPECT_NE(o.screen->row_text(12).find("Cannot find, open, or execute ..."), std::string::npos);
  }
  const outcome archive = run_dov(prog, work, "0 Enter");
  const std::string detail = prog.dir / "archive (2)";
  if (detail.size() <= 59) {
    EXPECT_NE(archive.screen->row_text(13).find(detail), std::string::npos) << archive.screen->row_text(13);
  }
  // One that is there goes on to its questions.
  const outcome present = run_dov(prog, work, "3 Enter M Enter Enter Enter Enter");
  EXPECT_EQ(present.result.status, stand_in_status) << present.result.err;
}

TEST(DovErrors, SourceLongerThanAPathMayBeIsCode5) {
  program_dir prog;
  test::scratch_dir work;
  const outcome o = run_dov(prog, work, "", {"/c3", "/s" + std::string(4096, 'x')});
  EXPECT_EQ(o.result.status, 5);
  EXPECT_TRUE(o.recorded.empty());
  const outcome ok = run_dov(prog, work, "", {"/c3", "/s" + std::string(200, 'x')});
  ASSERT_EQ(ok.recorded.size(), 8u);
  EXPECT_EQ(ok.recorded[1], std::string(200, 'x'));
}

// Paths far past DOS's 80 characters are ordinary here: the picker works in
// such a directory, the chosen file is passed whole, and a current
// directory that long serves conversion 1.
TEST(DovPaths, DirectoryPathOf200Characters) {
  program_dir prog;
  test::scratch_dir work;
  std::string deep = work.path();
  while (deep.size() < 200) deep += "/" + std::string(std::min<std::size_t>(60, 200 - deep.size()), 'd');
  ASSERT_EQ(deep.size(), 201u);
  fs::create_directories(deep);
  test::write_text(deep + "/MESSAGES.DAT", "m");
  const outcome chosen = run_dov(prog, work, "3 Enter M Enter Enter Enter Enter", {"/s" + deep});
  ASSERT_EQ(chosen.recorded.size(), 8u) << chosen.result.err;
  EXPECT_EQ(chosen.recorded[1], canonical(deep) + "/MESSAGES.DAT");
  // The title keeps the end of the path.
  const outcome picker = run_dov(prog, work, "3 Enter", {"/s" + deep});
  ASSERT_TRUE(picker.screen.has_value());
  const std::string end = "/" + std::string(60, 'd') + "/" + qwk_mask;
  EXPECT_EQ(text_at(*picker.screen, 5, 51, 26), ".." + end.substr(end.size() - 24));

  test::run_options o;
  o.cwd = deep;
  o.args = {"/c1"};
  o.env["DOV_RECORD"] = work / "record.txt";
  EXPECT_EQ(test::run(prog.dov, o).status, stand_in_status);
  EXPECT_EQ(lines_of(test::read_text(work / "record.txt")).at(1), canonical(deep) + "/*.Pkt");
}

// The screen the converter takes over: title box, backdrop, status row.
TEST(DovScreen, StatusRowOfEveryConversion) {
  struct status_case {
    std::vector<std::string> args;
    std::string row;  // columns 0 to 79
  };
  const std::string bar = "\xB3";
  const auto row = [&](std::string name, std::string fields, std::string source) {
    name.resize(8, ' ');
    fields.resize(24, ' ');
    source.resize(45, ' ');
    return name + bar + fields + bar + " " + source;
  };
  program_dir prog;
  test::scratch_dir work;
  const std::string cwd = canonical(work.path());
  const status_case cases[] = {
      {{"/c0", "/oDate"}, row("Archive", " Node1             Date", "Archived.Kyr")},
      {{"/c1", "/a", "/f1"}, row("Pkt2Kyr", " Node1 Append Read", (cwd + "/*.Pkt").substr(0, 44))},
      {{"/c2", "/n3", "/oName"}, row("Kyr2Pkt", " Node3", "Bat3Mail.Kyr")},
      {{"/c3", "/oDate"}, row("Qwk2Kyr", " Node1", "Messages.Dat")},
      {{"/c4", "/s/r/"}, row("Kyr2Rep", " Node1", "/r/*.Msg")},
      {{"/c5", "/s/bags"}, row("KySplice", " Node1", "/bags/Bat?Mail.Kyr")},
      {{"/c6", "/oArea", "/nb"}, row("KySlice", " NodeB             Area", "BatBMail.Kyr")},
      {{"/c7", "/fRead"}, row("Vms2Kyr", " Node1        Read", "VMS_Mail.Dov")},
      {{"/c8", "/s" + std::string(70, 'v')}, row("Kyr2Vms", " Node1", std::string(44, 'v'))},
      {{"/c9"}, row("ReFlag", " Node1        UnRead", "Mail1Idx.Kyr")},
      {{"/c10", "/o4"}, row("UnPost", " Node1", "*")},
      {{"/c11", "/sPAGE.ANS", "/append"}, row("Esc2Txt", " Node1 Append", "PAGE.ANS")},
  };
  for (const status_case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const outcome o = run_dov(prog, work, "", c.args);
    EXPECT_EQ(o.result.status, stand_in_status) << o.result.err;
    ASSERT_TRUE(o.screen.has_value());
    EXPECT_EQ(o.screen->row_text(24), c.row);
    for (int col = 0; col < 80; ++col) EXPECT_EQ(o.screen->at(24, col).attr, 0x1F) << col;
  }
}

TEST(DovScreen, ConverterStartsOnTitleBoxAndBackdropAtEveryHeight) {
  program_dir prog;
  for (int rows : {25, 26, 33, 43, 50, 57, 66}) {
    SCOPED_TRACE(rows);
    test::scratch_dir work;
    const outcome o = run_dov(prog, work, "", {"/c3"}, rows);
    ASSERT_TRUE(o.screen.has_value());
    const video_image& v = *o.screen;
    ASSERT_EQ(v.rows, rows);
    EXPECT_EQ(v.row_text(0), "\xDA" + std::string(78, '\xC4') + "\xBF");
    EXPECT_EQ(v.row_text(2), "\xC0" + std::string(78, '\xC4') + "\xD9");
    EXPECT_EQ(text_at(v, 1, 0, 36), "\xB3 Kalvane Conversion System  v 1.00 ");
    EXPECT_EQ(v.at(1, 79).ch, 0xB3);
    EXPECT_EQ(v.at(1, 78).ch, ' ');
    EXPECT_NE(v.at(1, 77).ch, ' ') << "the date ends in column 77";
    for (int c = 0; c < 80; ++c) EXPECT_EQ(v.at(1, c).attr, 0x31);
    // The logo window is closed: the whole backdrop shows.
    const frontend::stream_grid want = frontend::backdrop_grid(rows);
    for (int r = 0; r < want.rows(); ++r)
      for (int c = 0; c < 80; ++c) {
        ASSERT_EQ(v.at(3 + r, c).ch, want.at(r, c).ch) << "row " << 3 + r << " column " << c;
        ASSERT_EQ(v.at(3 + r, c).attr, 0x3B) << "row " << 3 + r << " column " << c;
      }
    EXPECT_FALSE(v.cursor_visible);
  }
}

TEST(DovScreen, DateTextEndsInColumn77) {
  program_dir prog;
  test::scratch_dir work;
  const outcome o = run_dov(prog, work, "", {"/c3"});
  ASSERT_TRUE(o.screen.has_value());
  const std::string title = o.screen->row_text(1);
  const std::time_t now = std::time(nullptr);
  char want[64];
  std::strftime(want, sizeof want, "%B %e, %Y", std::localtime(&now));
  std::string date = want;
  if (const std::size_t twin = date.find("  "); twin != std::string::npos) date.erase(twin, 1);
  EXPECT_EQ(title.substr(78 - date.size(), date.size()), date);
}

// Screens part-way through the dialogs: the script runs out while a
// dialog waits, and the video file shows that moment.
TEST(DovDialogs, ConversionMenuAndLogoOn25Rows) {
  program_dir prog;
  test::scratch_dir work;
  const outcome o = run_dov(prog, work, "Down");
  EXPECT_EQ(o.result.status, 124);
  ASSERT_TRUE(o.screen.has_value());
  const video_image& v = *o.screen;
  // Menu window rows 14 to 21, six rows of the twelve, bar on row 1.
  EXPECT_EQ(text_at(v, 14, 17, 45), "\xD5" + std::string(43, '\xCD') + "\xB8");
  EXPECT_EQ(text_at(v, 21, 17, 45), "\xD4" + std::string(43, '\xCD') + "\xBE");
  EXPECT_EQ(text_at(v, 15, 18, 43), " 0  KYR Archive File  ->  KYR Mailbag      ");
  EXPECT_EQ(text_at(v, 20, 19, 41), "5  KYR Mailbags      ->  KYR Mailbag     ");
  EXPECT_EQ(v.at(15, 19).attr, 0x0B);
  EXPECT_EQ(v.at(16, 19).attr, 0x30);
  EXPECT_EQ(v.at(14, 17).attr, 0x0F);
  EXPECT_EQ(v.at(15, 61).ch, 0x18);
  EXPECT_EQ(v.at(20, 61).ch, 0x19);
  EXPECT_EQ(text_at(v, 24, 35, 40), "Select Conversion Type (Esc = Quit)     ");
  // The logo window, rows 5 to 11, in colour 1.
  const frontend::stream_grid logo =
      frontend::paint_logo_once(frontend::stream_grid(7, 45, 0x3B), 1);
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 45; ++c) {
      ASSERT_EQ(v.at(5 + r, 17 + c).ch, logo.at(r, c).ch) << r << "," << c;
      ASSERT_EQ(v.at(5 + r, 17 + c).attr, logo.at(r, c).attr) << r << "," << c;
    }
}

// A conversion whose converter is not beside dov is dimmed in the menu
// (choosing it still ends with code 20); one that is there is not.
TEST(DovDialogs, MissingConvertersAreDimmedInTheMenu) {
  program_dir prog(false);
  program_dir::write_stand_in(prog.dir / "Qwk2Kyr");
  test::scratch_dir work;
  const outcome o = run_dov(prog, work, "Down");
  ASSERT_TRUE(o.screen.has_value());
  const video_image& v = *o.screen;
  EXPECT_EQ(v.at(15, 19).attr, 0x08) << "conversion 0, no Archive";
  EXPECT_EQ(v.at(16, 19).attr, 0x30) << "the bar keeps its colour";
  EXPECT_EQ(v.at(17, 19).attr, 0x08) << "conversion 2, no Kyr2Pkt";
  EXPECT_EQ(v.at(18, 19).attr, 0x0B) << "conversion 3, Qwk2Kyr is there";
  EXPECT_EQ(run_dov(prog, work, "0 Enter").result.status, 20);
}

// The picker's scroll arrows (the border's right column, second and last
// but one row) scroll its view a row per click; nothing is chosen.
TEST(DovDialogs, PickerScrollArrowsScrollTheView) {
  program_dir prog;
  test::scratch_dir work;
  for (int i = 0; i < 60; ++i) test::write_text(work / ("F" + std::to_string(100 + i) + ".MSG"), "");
  const auto click = [](int col, int row) {
    const std::string at = std::to_string(col) + ":" + std::to_string(row);
    return "mouse:L:" + at + " mouse:-:" + at + " ";
  };
  const outcome still = run_dov(prog, work, "4 Enter");
  const outcome down = run_dov(prog, work, "4 Enter " + click(77, 20) + click(77, 20));
  const outcome back = run_dov(prog, work, "4 Enter " + click(77, 20) + click(77, 20) + click(77, 6));
  ASSERT_TRUE(still.screen && down.screen && back.screen);
  EXPECT_TRUE(down.recorded.empty()) << "nothing chosen";
  EXPECT_EQ(text_at(*down.screen, 6, 51, 26), text_at(*still.screen, 8, 51, 26));
  EXPECT_EQ(text_at(*back.screen, 6, 51, 26), text_at(*still.screen, 7, 51, 26));
  EXPECT_NE(text_at(*down.screen, 6, 51, 26), text_at(*still.screen, 6, 51, 26));
}

// Characters typed in quick succession spell the start of a name:
// BOARD15 reaches BOARD1500 among 2,000 packets.
TEST(DovDialogs, TypedPrefixFindsANameAmong2000) {
  program_dir prog;
  test::scratch_dir work;
  for (int i = 1000; i < 3000; ++i) test::write_text(work / ("BOARD" + std::to_string(i) + ".QWK"), "");
  const outcome o = run_dov(prog, work, "3 Enter \"BOARD15\" Enter Enter Enter Enter");
  ASSERT_EQ(o.recorded.size(), 8u) << o.result.err;
  EXPECT_EQ(o.recorded[1], canonical(work.path()) + "/BOARD1500.QWK");
}

TEST(DovDialogs, ConversionMenuOn50RowsShowsAllTwelve) {
  program_dir prog;
  test::scratch_dir work;
  const outcome o = run_dov(prog, work, "End", {}, 50);
  ASSERT_TRUE(o.screen.has_value());
  const video_image& v = *o.screen;
  EXPECT_EQ(v.at(27, 17).ch, 0xD5);
  EXPECT_EQ(v.at(46, 17).ch, 0xD4);
  EXPECT_EQ(text_at(v, 28, 19, 41), "0  KYR Archive File  ->  KYR Mailbag     ");
  EXPECT_EQ(text_at(v, 39, 19, 41), "B  ANSI File         ->  ASCII Equivalent");
  EXPECT_EQ(v.at(39, 19).attr, 0x30);
}

TEST(DovDialogs, ReadQuestionKeepsTheAppendHelpLinesInItsColours) {
  program_dir prog;
  test::scratch_dir work;
  test::write_text(work / "MESSAGES.DAT", "m");
  const outcome o = run_dov(prog, work, "3 Enter M Enter Enter Enter");
  EXPECT_EQ(o.result.status, 124);
  ASSERT_TRUE(o.screen.has_value());
  const video_image& v = *o.screen;
  const int top = 3 * 25 / 4 - 3;  // 15
  EXPECT_EQ(v.at(top, 14).ch, 0xD5);
  EXPECT_EQ(v.at(top, 14).attr, 0x09);
  EXPECT_EQ(v.at(top + 6, 64).attr, 0x09);
  EXPECT_EQ(text_at(v, top + 1, 15 + 3, 42), "Use your cursor keys to select your choice");
  EXPECT_EQ(v.at(top + 1, 18).attr, 0x0F);
  EXPECT_EQ(text_at(v, top + 2, 15 + 13, 23), "and press the Enter key");
  EXPECT_EQ(v.at(top + 2, 28).attr, 0x0F);
  EXPECT_EQ(text_at(v, top + 4, 15 + 15, 19), " No Messages Read  ");
  EXPECT_EQ(v.at(top + 4, 30).attr, 0x10);
  EXPECT_EQ(text_at(v, 24, 35, 40), "Mark all messages Read? (Esc = Quit)    ");
}

TEST(DovDialogs, NodeQuestionAndSourcePickerScreens) {
  program_dir prog;
  test::scratch_dir work;
  fs::create_directory(work / "sub");
  test::write_text(work / "MESSAGES.DAT", "m");
  const outcome picker = run_dov(prog, work, "3 Enter");
  ASSERT_TRUE(picker.screen.has_value());
  const video_image& p = *picker.screen;
  EXPECT_EQ(p.at(5, 50).ch, 0xD5);
  EXPECT_EQ(p.at(21, 77).ch, 0xBE);
  // The directory and mask as they lie on disk; a long one keeps its end.
  std::string title = canonical(work.path()) + "/" + qwk_mask;
  if (title.size() > 26) title = ".." + title.substr(title.size() - 24);
  EXPECT_NE(p.row_text(5).find(title), std::string::npos) << p.row_text(5);
  // One column of 12, spread evenly: 7 free cells before it.
  EXPECT_EQ(text_at(p, 6, 51, 26), "       <parent>/          ");
  EXPECT_EQ(p.at(6, 58).attr, 0x60);
  EXPECT_EQ(p.at(6, 69).attr, 0x60);
  EXPECT_EQ(p.at(6, 70).attr, 0x0E);
  EXPECT_EQ(text_at(p, 7, 58, 12), "sub/        ");
  EXPECT_EQ(p.at(7, 58).attr, 0x0E);
  EXPECT_EQ(text_at(p, 8, 58, 12), "MESSAGES.DAT");
  EXPECT_EQ(text_at(p, 24, 35, 40), "Select Source File/Dir (Esc = Quit)     ");

  const outcome node = run_dov(prog, work, "3 Enter M Enter Down Down");
  ASSERT_TRUE(node.screen.has_value());
  const video_image& n = *node.screen;
  EXPECT_EQ(n.at(15, 14).attr, 0x0F);
  EXPECT_EQ(n.at(16, 18).attr, 0x0A);
  EXPECT_EQ(text_at(n, 19, 35, 4), "Node");
  EXPECT_EQ(text_at(n, 19, 41, 3), " 3 ");
  EXPECT_EQ(n.at(19, 41).attr, 0x20);
}

// Outside input: odd names, a huge directory, unreadable directories,
// switches of any length.
TEST(DovBadInput, PickerShowsNamesItCannotShowWithAPlaceholderAndPassesThemWhole) {
  program_dir prog;
  test::scratch_dir work;
  const std::string odd = "\xff\xfe.MSG";
  test::write_text(work / odd, "x");
  test::write_text(work / "caf\xc3\xa9.MSG", "x");
  // Files in byte order of their names on disk: caf\xc3\xa9, keys.txt, screen.vid, \xff\xfe.
  const outcome shown = run_dov(prog, work, "7 Enter");
  ASSERT_TRUE(shown.screen.has_value());
  std::string picker;
  for (int r = 6; r <= 20; ++r) picker += text_at(*shown.screen, r, 51, 26) + "|";
  EXPECT_NE(picker.find("caf\x82.MSG"), std::string::npos) << picker;
  EXPECT_NE(picker.find("??.MSG"), std::string::npos) << picker;
  const outcome o = run_dov(prog, work, "7 Enter ? Enter Enter Enter Enter");
  ASSERT_EQ(o.recorded.size(), 8u) << o.result.err;
  EXPECT_EQ(o.recorded[1], canonical(work.path()) + "/" + odd);
}

TEST(DovBadInput, DirectoryOf2000FilesWithMessagesDatLast) {
  program_dir prog;
  test::scratch_dir work;
  for (int i = 0; i < 2000; ++i) test::write_text(work / ("A" + std::to_string(10000 + i) + ".TXT"), "");
  test::write_text(work / "MESSAGES.DAT", "m");
  // Every entry can be reached: the hot key finds the last one.
  const outcome o = run_dov(prog, work, "2 Enter M Enter Enter");
  ASSERT_EQ(o.recorded.size(), 8u) << o.result.err;
  EXPECT_EQ(o.recorded[1], canonical(work.path()) + "/MESSAGES.DAT");
  const outcome last = run_dov(prog, work, "2 Enter End");
  ASSERT_TRUE(last.screen.has_value());
  EXPECT_EQ(text_at(*last.screen, 20, 58, 12), "screen.vid  ") << "the names in byte order, the last at the bottom";
  EXPECT_EQ(text_at(*last.screen, 19, 58, 12), "keys.txt    ");
  EXPECT_EQ(last.screen->at(20, 58).attr, 0x60);
}

// A long name is cut to its column with a mark at its end.
TEST(DovBadInput, LongNamesEndInACutMark) {
  program_dir prog;
  test::scratch_dir work;
  test::write_text(work / (std::string(40, 'n') + ".MSG"), "");
  const outcome o = run_dov(prog, work, "4 Enter");
  ASSERT_TRUE(o.screen.has_value());
  EXPECT_EQ(text_at(*o.screen, 7, 51, 26), std::string(25, 'n') + "\xAF");
}

// A sub-directory the user may not read is not entered: the picker stays,
// and the status row says why until the next key. A start directory that
// cannot be read stops with code 6.
TEST(DovBadInput, UnreadableDirectories) {
  program_dir prog;
  test::scratch_dir work;
  fs::create_directory(work / "locked");
  test::write_text(work / "locked/MESSAGES.DAT", "m");
  fs::permissions(work / "locked", fs::perms::none);
  std::error_code ec;
  fs::directory_iterator probe(work / "locked", ec);
  const bool as_nobody = !ec;
  if (as_nobody) {
    // Permissions do not stop this user: run as nobody.
    if (!fs::exists(setpriv_path)) GTEST_SKIP() << "permissions do not stop this user and setpriv is missing";
    const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                      fs::perms::others_exec;
    fs::permissions(prog.dir.path(), open);
  }
  test::write_text(work / "MESSAGES.DAT", "m");
  const std::string notice = "Cannot read that directory (Esc = Quit) ";
  const outcome stays = run_dov(prog, work, "3 Enter l Enter", {}, 25, {}, as_nobody);
  EXPECT_EQ(stays.result.status, 124) << stays.result.err;
  ASSERT_TRUE(stays.screen.has_value());
  const video_image& v = *stays.screen;
  EXPECT_EQ(text_at(v, 24, 35, 40), notice);
  EXPECT_EQ(text_at(v, 7, 58, 12), "locked/     ") << "the picker stays where it was";
  EXPECT_EQ(v.at(7, 58).attr, 0x60) << "the bar stays on the entry";
  EXPECT_EQ(text_at(v, 8, 58, 12), "MESSAGES.DAT");
  // The next key takes the notice down and works as ever.
  const outcome next = run_dov(prog, work, "3 Enter l Enter Down", {}, 25, {}, as_nobody);
  ASSERT_TRUE(next.screen.has_value());
  EXPECT_EQ(text_at(*next.screen, 24, 35, 40), "Select Source File/Dir (Esc = Quit)     ");
  EXPECT_EQ(next.screen->at(8, 58).attr, 0x60);
  const outcome chosen = run_dov(prog, work, "3 Enter l Enter Down Enter Enter Enter Enter", {}, 25, {}, as_nobody);
  ASSERT_EQ(chosen.recorded.size(), 8u) << chosen.result.err;
  EXPECT_EQ(chosen.recorded[1], canonical(work.path()) + "/MESSAGES.DAT");

  // The picker cannot start in a directory it cannot read.
  const outcome start = run_dov(prog, work, "3 Enter", {"/slocked"}, 25, {}, as_nobody);
  EXPECT_EQ(start.result.status, 6) << start.result.err;
  ASSERT_TRUE(start.screen.has_value());
  EXPECT_NE(start.screen->row_text(12).find("Directory not specified or does not exist."), std::string::npos);
  fs::permissions(work / "locked", fs::perms::owner_all);  // the scratch directory can go
}

TEST(DovBadInput, SwitchesOfAnyLengthAndContent) {
  program_dir prog;
  test::scratch_dir work;
  std::string junk;
  for (int i = 1; i < 256; ++i) junk += static_cast<char>(i);
  const std::vector<std::string> args = {junk, "/" + junk, "/c" + junk, "/n" + junk, "/o" + std::string(60000, 'o'),
                                         "/l" + std::string(60000, '9'), "/f\xff", "/c3", "/n"};
  const outcome o = run_dov(prog, work, "", args);
  EXPECT_EQ(o.result.status, stand_in_status) << o.result.err;
  ASSERT_EQ(o.recorded.size(), 8u);
  EXPECT_EQ(o.recorded[1], "Messages.Dat");
  EXPECT_EQ(o.recorded[2], "1");
}

}  // namespace
}  // namespace dov
