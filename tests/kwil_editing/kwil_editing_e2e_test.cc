// Kwil run end to end on its editing window and command keys: a key
// script types into the built program, the saved file is compared byte
// for byte, and the last screen is read back from the video file.
//
// A script that ends while the editor still waits (a question, a box)
// ends the run with status 124; the video file then shows that moment.
#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "platform/video_file.h"
#include "tests/support/e2e.h"

namespace dov {
namespace {

constexpr int script_ran_out = 124;

struct kwil_outcome {
  test::run_result result;
  std::optional<video_image> screen;
  std::optional<std::string> saved;  // REPLY.TXT afterwards; nothing when missing

  // The screen's rows as text, one after the other.
  std::string screen_text() const {
    return screen ? test::screen_text(*screen) : std::string();
  }
  bool shows(const std::string& text) const { return screen_text().find(text) != std::string::npos; }
};

// Runs kwil on REPLY.TXT (holding `reply` unless it is nothing) in a
// scratch directory with CONFIG.KWL holding `config` and other files the
// test writes first.
struct kwil_run {
  test::scratch_dir dir;
  std::string config;
  int rows = 25;

  void write(const std::string& name, const std::string& bytes) { test::write_text(dir / name, bytes); }

  kwil_outcome run(const std::optional<std::string>& reply, const std::string& script) {
    if (reply) write("REPLY.TXT", *reply);
    if (!config.empty()) write("CONFIG.KWL", config);
    write("keys.txt", script);
    test::run_options o;
    o.cwd = dir.path();
    o.args = {"REPLY.TXT"};
    o.env = {{"DOV_KEYS", dir / "keys.txt"},
             {"DOV_VIDEO", dir / "screen.vid"},
             {"DOV_ROWS", std::to_string(rows)},
             {"PATH", "/usr/bin:/bin"},
             {"COMSPEC", "/bin/sh"}};
    kwil_outcome out;
    out.result = test::run(test::bin("kwil"), o);
    if (const auto bytes = test::read_bytes(dir / "screen.vid")) out.screen = decode_video(*bytes);
    if (test::file_exists(dir / "REPLY.TXT")) out.saved = test::read_text(dir / "REPLY.TXT");
    return out;
  }
};

// A key script's quoted text (escapes for the characters scripts treat
// specially).
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string letters(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(i % 7 == 6 ? ' ' : 'a' + i % 26);
  return s;
}

TEST(KwilEditing, ParagraphTypedPastTheWidthIsSavedAsOneLine) {
  kwil_run k;
  const std::string para = letters(200);
  const kwil_outcome o = k.run("", quoted(para) + " Esc \"Y\"");
  EXPECT_EQ(o.result.status, 0) << o.result.err;
  EXPECT_EQ(o.saved, para);
}

TEST(KwilEditing, TypeoverTabAndReversedKeysAsSaved) {
  struct edit_case {
    const char* name;
    std::string config;
    std::string reply;
    std::string script;
    std::string saved;
  };
  const edit_case cases[] = {
      {"typeover inserts at a line end", "", "ab\r\ncd", "Ins \"X\" Right \"YZ\" Esc \"Y\"", "XbYZ\r\ncd"},
      {"tab from columns 3 and 5", "", "abc\r\nabcde", "End Tab Down End Tab Esc \"Y\"",
       "abc  \r\nabcde     "},
      // F7 Right Right Del cuts "ab"; reversed, F9 switches to typeover and Ins pastes.
      {"normal insert and paste", "", "abcd", "F7 Right Right Del F9 \"X\" Esc \"Y\"", "abXcd"},
      {"reversed insert and paste", "<INS> <F9> Reversed\r\n", "abcd",
       "F7 Right Right Del F9 \"X\" Ins Esc \"Y\"", "Xabd"},
      {"macro line inserts two lines", "Macro Thanks,|Ann|\r\n", "end", "Ctrl-F1 Esc \"Y\"",
       "Thanks,\r\nAnn\r\nend"},
      {"cut line on the last line without a line end", "", "one\r\ntwo", "Down Alt-F6 Esc \"Y\"",
       "one\r\n"},
      {"cut word", "", "one two three", "Right Right Right Right Right Alt-F8 Esc \"Y\"", "one three"},
  };
  for (const edit_case& c : cases) {
    kwil_run k;
    k.config = c.config;
    const kwil_outcome o = k.run(c.reply, c.script);
    EXPECT_EQ(o.result.status, 0) << c.name << ": " << o.result.err;
    EXPECT_EQ(o.saved, c.saved) << c.name;
  }
}

TEST(KwilEditing, EndsThatSaveNothing) {
  struct end_case {
    const char* name;
    std::string config;
    std::string script;
  };
  const end_case cases[] = {
      {"no change: no question", "", "Right Down End Esc"},
      {"changed, answer N", "", "\"xyz\" Esc \"N\""},
      {"restore text, then nothing to ask", "", "\"new \" F2 \"Y\" Esc"},
      {"Ctrl-F3 with two macros", "Macro a\r\nMacro b\r\n", "Ctrl-F3 Esc"},
      {"Alt-F9 without an import", "", "Alt-F9 Esc"},
  };
  for (const end_case& c : cases) {
    kwil_run k;
    k.config = c.config;
    const std::string reply = "original\r\ntext\r\n";
    const kwil_outcome o = k.run(reply, c.script);
    // Had a question come, the script would have run out.
    EXPECT_EQ(o.result.status, 0) << c.name << ": " << o.result.err;
    EXPECT_EQ(o.saved, reply) << c.name;
    EXPECT_FALSE(test::file_exists(k.dir / "$T$E$M$P.KYR")) << c.name;
  }
}

TEST(KwilEditing, QuoteWarningDuringTheSaveQuestion) {
  auto lines = [](int quotes, int others) {
    std::string t;
    for (int i = 0; i < quotes; ++i) t += "> quoted\r\n";
    for (int i = 0; i < others; ++i) t += "mine\r\n";
    return t;
  };
  struct quote_case {
    std::string reply;
    const char* shown;  // nullptr: no warning
  };
  const quote_case cases[] = {
      {lines(3, 1), "75% of your message is quotes!"},
      {lines(1, 3), nullptr},
      {lines(2, 2), "50% of your message is quotes!"},
      {"\r\n\r\n\r\n", nullptr},
      {lines(400, 100), "80% of your message is quotes!"},
      {"  > two blanks first\r\nmine\r\n", "50% of your message is quotes!"},
      {"      > six blanks first\r\nmine\r\n", nullptr},
  };
  for (const quote_case& c : cases) {
    kwil_run k;
    // A change that leaves the text as it was: typed, then taken back.
    const kwil_outcome o = k.run(c.reply, "\"x\" Backspace Esc");
    ASSERT_EQ(o.result.status, script_ran_out) << o.result.err;
    EXPECT_TRUE(o.shows("Save the changed text?")) << o.screen_text();
    if (c.shown) {
      EXPECT_TRUE(o.shows(c.shown)) << c.shown << "\n" << o.screen_text();
    } else {
      EXPECT_FALSE(o.shows("of your message is quotes!")) << o.screen_text();
    }
    EXPECT_EQ(o.saved, c.reply);
  }
}

TEST(KwilEditing, FullTextRefusesTypingAndKeepsTheText) {
  kwil_run k;
  k.config = "Limit 20\r\n";
  const std::string reply = "0123456789abcdefghi";  // 19 characters: the limit less one
  const kwil_outcome box = k.run(reply, "Ctrl-End \"x\"");
  ASSERT_EQ(box.result.status, script_ran_out) << box.result.err;
  EXPECT_TRUE(box.shows("No room for more text")) << box.screen_text();

  kwil_run after;
  after.config = k.config;
  const kwil_outcome o = after.run(reply, "Ctrl-End \"x\" Esc Esc");
  EXPECT_EQ(o.result.status, 0) << o.result.err;  // nothing changed: no question
  EXPECT_EQ(o.saved, reply);
}

TEST(KwilEditing, MouseDragMarksABlockAndARightClickEnds) {
  kwil_run k;
  // The text starts at screen row 4, column 1: columns 2 to 5 of the
  // text are screen columns 3 to 6; the drag ends on column 6 (screen 7).
  const kwil_outcome o =
      k.run("abcdefgh\r\n", "mouse:L:3:4 mouse:L:7:4 mouse:-:7:4 Del mouse:R:40:12 mouse:-:40:12 \"Y\"");
  EXPECT_EQ(o.result.status, 0) << o.result.err;
  EXPECT_EQ(o.saved, "abgh\r\n");
}

TEST(KwilEditing, IndicatorsInTheTopBorder) {
  kwil_run k;
  const kwil_outcome insert = k.run("abc", "Right");
  ASSERT_TRUE(insert.screen);
  EXPECT_EQ(test::screen_row(*insert.screen, 3).substr(5, 12), "\xCD\xB9 INSERT \xCC\xCD");
  EXPECT_EQ(test::screen_row(*insert.screen, 3).substr(35, 10), std::string(10, '\xCD'));

  kwil_run marking;
  const kwil_outcome typeover = marking.run("abc", "Ins F7 Right");
  ASSERT_TRUE(typeover.screen);
  EXPECT_EQ(test::screen_row(*typeover.screen, 3).substr(5, 12), "\xB5 TypeOver \xC6");
  EXPECT_EQ(test::screen_row(*typeover.screen, 3).substr(35, 10), "\xB5  Mark  \xC6");
}

TEST(KwilEditing, IndicatorsDrawnAgainOverWhatCoveredTheirRow) {
  // The DOS command's lines scroll the screen up, so the text's row 6
  // lies on row 3 while "Press Any Key" waits: the idle work sees its
  // columns 6 and 7 taken and draws the indicator again.
  std::string reply;
  for (int i = 11; i <= 25; ++i) reply += "line " + std::to_string(i) + " of the reply\r\n";
  kwil_run k;
  const kwil_outcome o = k.run(reply, "Alt-F3 \"true\" Enter");
  ASSERT_EQ(o.result.status, script_ran_out) << o.result.err;
  ASSERT_TRUE(o.shows("Press Any Key")) << o.screen_text();
  const std::string row3 = test::screen_row(*o.screen, 3);
  EXPECT_EQ(row3.substr(0, 5), "\xB3line") << row3;
  EXPECT_EQ(row3.substr(5, 12), "\xCD\xB9 INSERT \xCC\xCD") << row3;
}

TEST(KwilImport, ImportsArriveWholeAndAreSavedExactly) {
  for (std::size_t length : {64u, 65u, 200u, 5000u}) {
    kwil_run k;
    std::string text = letters(length);
    text.replace(length / 2, 2, "\r\n");  // one line end in it
    k.write("IN.TXT", text);
    const kwil_outcome o = k.run("", "Alt-F4 \"IN.TXT\" Enter Esc \"Y\"");
    EXPECT_EQ(o.result.status, 0) << length << ": " << o.result.err;
    EXPECT_EQ(o.saved, text) << length;
  }
}

// A file written on Linux (line feeds only, UTF-8) imports line for
// line, its letters as code page 437, and is saved with CR LF.
TEST(KwilImport, UnixTextImportsLineForLine) {
  kwil_run k;
  k.write("UNIX.TXT", "Hello Bob,\n\n> you wrote caf\xC3\xA9\n");
  const kwil_outcome o = k.run("", "Alt-F4 \"UNIX.TXT\" Enter Esc \"Y\"");
  EXPECT_EQ(o.result.status, 0) << o.result.err;
  EXPECT_EQ(o.saved, "Hello Bob,\r\n\r\n> you wrote caf\x82\r\n");
}

TEST(KwilImport, LongImportShowsItsProgressWindow) {
  // The text fills up part way through a 5,000-character import: the box
  // that refuses the next character waits, with the progress window open.
  kwil_run k;
  k.config = "Limit 6000\r\n";
  k.write("BIG.TXT", letters(5000));
  const kwil_outcome o = k.run(letters(3000), "Alt-F4 \"BIG.TXT\" Enter");
  ASSERT_EQ(o.result.status, script_ran_out) << o.result.err;
  EXPECT_TRUE(o.shows("No room for more text")) << o.screen_text();
  EXPECT_TRUE(o.shows("Imported 2080 characters of BIG.TXT")) << o.screen_text();
}

TEST(KwilImport, ImportThatDoesNotFitTakesOneKeyAndKeepsWhatFitted) {
  // 2,999 of the 5,000 characters fit; one box tells of the rest, and one
  // key puts it away.
  kwil_run k;
  k.config = "Limit 6000\r\n";
  const std::string big = letters(5000);
  k.write("BIG.TXT", big);
  const kwil_outcome o = k.run(letters(3000), "Alt-F4 \"BIG.TXT\" Enter \" \" Esc \"Y\"");
  EXPECT_EQ(o.result.status, 0) << o.result.err;
  EXPECT_EQ(o.saved, big.substr(0, 2999) + letters(3000));
}

TEST(KwilImport, PromptRefusesAMissingFile) {
  kwil_run k;
  const kwil_outcome o = k.run("", "Alt-F4 \"NOSUCH.TXT\" Enter");
  ASSERT_EQ(o.result.status, script_ran_out) << o.result.err;
  EXPECT_TRUE(o.shows("No file of that name")) << o.screen_text();
}

}  // namespace
}  // namespace dov

namespace dov {
namespace {

// The reply is deleted while it is edited (as the packer deletes what it
// has packed; here through Alt-F3): the save question says so, Y writes
// the text under its name again, N leaves without it.
TEST(KwilSave, RemovedFileIsOfferedAtTheSaveQuestion) {
  const std::string remove = "\"x\" Alt-F3 \"rm REPLY.TXT\" Enter \"!\" Esc";
  {
    kwil_run k;
    const kwil_outcome o = k.run("Hello\r\n", remove);
    EXPECT_EQ(o.result.status, script_ran_out) << o.result.err;
    EXPECT_TRUE(o.shows("The file was removed while you edited. Keep the text under its name?"))
        << o.screen_text();
    EXPECT_FALSE(o.saved);
  }
  {
    kwil_run k;
    const kwil_outcome o = k.run("Hello\r\n", remove + " \"Y\"");
    EXPECT_EQ(o.result.status, 0) << o.result.err;
    EXPECT_EQ(o.saved, "xHello\r\n");
  }
  {
    kwil_run k;
    const kwil_outcome o = k.run("Hello\r\n", remove + " \"N\"");
    EXPECT_EQ(o.result.status, 0) << o.result.err;
    EXPECT_FALSE(o.saved);
  }
  {
    // A file that was not there at the start is a new text: the usual question.
    kwil_run k;
    const kwil_outcome o = k.run(std::nullopt, "\"x\" Esc");
    EXPECT_EQ(o.result.status, script_ran_out) << o.result.err;
    EXPECT_TRUE(o.shows("Save the changed text?")) << o.screen_text();
  }
}

// Two Kwil runs saving in one directory at the same moment, beside
// another program's file of the name every save once used: each reply
// ends with its own text, the other file is untouched, nothing is left.
TEST(KwilSave, TwoSavesAtOnceKeepTheirOwnText) {
  test::scratch_dir dir;
  test::write_text(dir / "$T$E$M$P.KYR", "not ours\r\n");
  for (int round = 0; round < 6; ++round) {
    std::vector<std::thread> runs;
    std::vector<test::run_result> results(2);
    for (int w = 0; w < 2; ++w) {
      const std::string id = std::to_string(w);
      test::write_text(dir / ("keys" + id + ".txt"), "\"reply " + id + " round " + std::to_string(round) +
                                                         "\" Esc \"Y\"");
      runs.emplace_back([&, w, id] {
        test::run_options o;
        o.cwd = dir.path();
        o.args = {id + ".MSG"};
        o.env = {{"DOV_KEYS", dir / ("keys" + id + ".txt")}, {"DOV_VIDEO", dir / ("screen" + id + ".vid")},
                 {"DOV_ROWS", "25"}, {"PATH", "/usr/bin:/bin"}};
        results[static_cast<std::size_t>(w)] = test::run(test::bin("kwil"), o);
      });
    }
    for (std::thread& t : runs) t.join();
    for (int w = 0; w < 2; ++w) {
      const std::string id = std::to_string(w);
      EXPECT_EQ(results[static_cast<std::size_t>(w)].status, 0) << results[static_cast<std::size_t>(w)].err;
      EXPECT_EQ(test::read_text(dir / (id + ".MSG")), "reply " + id + " round " + std::to_string(round))
          << "round " << round;
    }
    test::write_text(dir / "0.MSG", "");  // the next round types into empty replies
    test::write_text(dir / "1.MSG", "");
  }
  EXPECT_EQ(test::read_text(dir / "$T$E$M$P.KYR"), "not ours\r\n");
  EXPECT_EQ(test::list_dir(dir.path()),
            (std::vector<std::string>{"$T$E$M$P.KYR", "0.MSG", "1.MSG", "keys0.txt", "keys1.txt",
                                      "screen0.vid", "screen1.vid"}));
}

}  // namespace
}  // namespace dov
