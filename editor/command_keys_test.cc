#include "editor/command_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "editor/edit_window.h"
#include "editor/recording_library.h"
#include "tests/support/e2e.h"

namespace dov::kwil {
namespace {

namespace ec = edit_command;

// A recording library that also notes every event put at the front of
// the queue ('C' for a command, 'c' for a character, '|' where a handler
// starts), and whose keyboard
// gives the next scripted event each time the library waits (in its own
// idle work, which the editor's idle routine ends with).
struct queue_log_library : recording_library {
  std::string pushes;
  std::deque<input_event> typing;
  void default_idle() override {
    recording_library::default_idle();
    if (typing.empty()) return;
    input.push_back(typing.front());
    typing.pop_front();
  }
  bool push_event(const input_event& e) override {
    pushes += e.kind == event_kind::command ? 'C' : 'c';
    return recording_library::push_event(e);
  }
  // '|' whenever a handler starts.
  void install_handler(int command, routine r) override {
    recording_library::install_handler(command, [this, r] {
      pushes += '|';
      r();
    });
  }
};

// The editor run as start-up runs it: handlers and bindings installed,
// then run_editor on the text with the events arriving one at a time.
struct keys_run {
  queue_log_library lib;
  settings set;
  text_buffer text;
  editing_context ctx;
  int result = 99;
  bool exhausted = false;
  test::scratch_dir dir;

  void start(std::string_view initial, std::vector<input_event> events,
             std::deque<int> answers = {}) {
    install_startup_commands(lib, set, {});
    text = make_text_buffer(lib, set.text_limit);
    std::memcpy(text.bytes.get(), initial.data(), initial.size());
    lib.typing.assign(events.begin(), events.end());
    lib.answers = std::move(answers);
    try {
      result = run_editor(lib, set, ctx, text, dir / "REPLY.TXT");
    } catch (const script_exhausted&) {
      exhausted = true;
    }
  }
  std::string saved() const { return test::read_text(dir / "REPLY.TXT"); }
  // The pieces an import arrived in: the characters each handler queued.
  std::vector<std::size_t> pieces() const {
    std::vector<std::size_t> out;
    std::size_t n = 0;
    for (char c : lib.pushes) {
      if (c == '|') {
        if (n) out.push_back(n);
        n = 0;
      } else if (c == 'c') {
        ++n;
      }
    }
    if (n) out.push_back(n);
    return out;
  }
};

input_event cmd(int n) { return input_event::command(n); }

TEST(CommandKeys, StartUpInstallsTheExcursionsAndTheElevenBindings) {
  recording_library lib;
  settings set;
  int shells = 0;
  install_startup_commands(lib, set, {nullptr, [&] { ++shells; }, nullptr});
  for (int c : {command::dos_shell, command::dos_command, command::about_box, command::cursor_switch})
    EXPECT_TRUE(lib.has_handler(c)) << c;
  const std::pair<int, int> bindings[] = {
      {-104, 0x31}, {-105, 0x32}, {-107, 0x34}, {-109, 0x36}, {-111, 0x38}, {-112, 0x39},
      {-94, 0x27},  {-95, 0x28},  {-96, 0x29},  {-97, 0x2A},  {-98, 0x2B},
  };
  for (const auto& [key, command] : bindings) EXPECT_EQ(lib.bound(editor_context, key), command) << key;
  int count = 0;
  for (const recorded_call& c : lib.calls) count += c.what == recorded_call::kind::bind_key;
  EXPECT_EQ(count, 11);
  // The cursor switch flips the cursor each time.
  lib.input = {cmd(command::cursor_switch), cmd(command::dos_shell)};
  const bool shown = lib.cursor_visible();
  try {
    lib.next_event();
  } catch (const script_exhausted&) {
  }
  EXPECT_EQ(lib.cursor_visible(), !shown);
  EXPECT_EQ(shells, 1);
}

TEST(CommandKeys, EditingTimeHandlersComeAndGoAroundTheWindow) {
  keys_run run;
  run.set.macros[0] = "one";
  run.set.macros[1] = "two";
  run.set.macros[3] = "four";  // after an empty slot: not installed
  std::vector<int> during;
  run.lib.install_handler(0x40, [&] {
    for (int c = 0x27; c <= 0x39; ++c)
      if (run.lib.has_handler(c)) during.push_back(c);
  });
  run.start("", {cmd(0x40), cmd(ec::end_edit)});
  EXPECT_EQ(during, (std::vector<int>{0x27, 0x28, 0x31, 0x32, 0x34, 0x36, 0x38}));
  for (int c : {0x27, 0x28, 0x31, 0x34, 0x36, 0x38}) EXPECT_FALSE(run.lib.has_handler(c)) << c;
  EXPECT_TRUE(run.lib.has_handler(command::cursor_switch));
  EXPECT_FALSE(run.lib.idle_routine());  // none before, none after
}

TEST(CommandKeys, HelpLineSwitchesBetweenTheTwoLines) {
  keys_run run;
  run.start("", {cmd(command::help_line), cmd(command::help_line), cmd(ec::end_edit)});
  std::vector<std::uint16_t> lines;
  for (const recorded_call& c : run.lib.calls)
    if (c.what == recorded_call::kind::help_line) lines.push_back(c.number);
  EXPECT_EQ(lines, (std::vector<std::uint16_t>{0x80F2, 0x8042, 0x80F2}));
}

TEST(CommandKeys, MacroLineInsertsTwoLinesAndAMissingMacroDoesNothing) {
  keys_run run;
  run.set.macros[0] = "Thanks,\nAnn\n";
  run.set.macros[1] = "x";
  run.start("end", {cmd(0x27), cmd(0x29), cmd(ec::end_edit)}, {answer_yes});
  EXPECT_EQ(run.saved(), "Thanks,\r\nAnn\r\nend");

  // Two macros: Ctrl-F3 gives a command with no handler, which the
  // window does not take.
  keys_run third;
  third.set.macros[0] = "a";
  third.set.macros[1] = "b";
  third.start("end", {cmd(0x29), cmd(ec::end_edit)});
  EXPECT_EQ(third.result, 0);
  EXPECT_EQ(third.lib.pushes.find('c'), std::string::npos);
}

TEST(CommandKeys, CutLineAndCutWordGoThroughTheClipboard) {
  struct cut_case {
    const char* name;
    std::vector<input_event> events;
    const char* saved;
    const char* clipboard;
  };
  const cut_case cases[] = {
      {"cut line in the middle", {cmd(command::cut_line)}, "two\nthree", "one\n"},
      // The last display line of a text without a final line feed.
      {"cut last line", {cmd(ec::line_down), cmd(ec::line_down), cmd(command::cut_line)},
       "one\ntwo\n", "three"},
      {"cut word", {cmd(ec::char_right), cmd(command::cut_word)}, "one\nthree", "two\n"},
      // A block marked already is let go first: the line or word is cut,
      // not the character after it.
      {"cut line while marking", {cmd(ec::toggle_mark), cmd(ec::char_right), cmd(command::cut_line)},
       "two\nthree", "one\n"},
      {"cut word while marking",
       {cmd(ec::line_down), cmd(ec::toggle_mark), cmd(ec::char_right), cmd(command::cut_word)},
       "one\nthree", "two\n"},
  };
  for (const cut_case& c : cases) {
    keys_run run;
    std::vector<input_event> ev = c.events;
    if (std::string(c.name) == "cut word") ev.insert(ev.begin(), cmd(ec::line_down));
    ev.push_back(cmd(ec::end_edit));
    run.start("one\ntwo\nthree", ev, {answer_yes});
    std::string expected;
    for (const char* p = c.saved; *p; ++p) expected += *p == '\n' ? std::string("\r\n") : std::string(1, *p);
    EXPECT_EQ(run.saved(), expected) << c.name;
    EXPECT_EQ(run.lib.clipboard().view(), c.clipboard) << c.name;
  }
}

// An import answered by the prompt with `name`.
std::vector<input_event> import_events() { return {cmd(command::import_file), cmd(ec::end_edit)}; }

std::string digits(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

TEST(CommandKeys, ImportArrivesInPiecesAndIsSavedExactly) {
  struct import_case {
    std::size_t length;
    std::vector<std::size_t> pieces;
  };
  const import_case cases[] = {
      {64, {64}},
      {65, {64, 1}},
      {200, {64, 65, 65, 6}},
      {194, {64, 65, 65}},  // the last continuation finds nothing left over
  };
  for (const import_case& c : cases) {
    keys_run run;
    const std::string file = run.dir / "IN.TXT";
    test::write_text(file, digits(c.length));
    run.lib.prompt_steps = {{prompt_step::action::enter, file}};
    run.start("", import_events(), {answer_yes});
    EXPECT_EQ(run.saved(), digits(c.length)) << c.length;
    EXPECT_EQ(run.pieces(), c.pieces) << c.length;
    EXPECT_FALSE(run.lib.has_handler(command::import_next)) << c.length;
    EXPECT_EQ(run.lib.open_windows(), 0) << c.length;
  }
}

TEST(CommandKeys, LongImportShowsItsProgressEvery1024Characters) {
  keys_run run;
  const std::string file = run.dir / "BIG.TXT";
  test::write_text(file, digits(5000));
  run.lib.prompt_steps = {{prompt_step::action::enter, file}};
  run.start("", import_events(), {answer_yes});
  EXPECT_EQ(run.saved(), digits(5000));
  std::vector<long> positions;
  for (const recorded_call& c : run.lib.calls) {
    if (c.what != recorded_call::kind::message_window) continue;
    EXPECT_EQ(c.number, 0x81BA);
    EXPECT_EQ(c.row, (25 - 3) / 2 - 6);
    ASSERT_EQ(c.args.size(), 2u);
    positions.push_back(std::get<long>(c.args[0]));
    EXPECT_EQ(std::get<std::string>(c.args[1]), file);
  }
  EXPECT_EQ(positions, (std::vector<long>{1040, 2080, 3120, 4160}));
  EXPECT_EQ(run.lib.open_windows(), 0);  // each replaced, the last closed at the end
}

// A refused import shows its refusal once, not once a character: a file
// that does not fit would otherwise ask for a key per character left.
TEST(CommandKeys, RefusedImportShowsItsRefusalOnce) {
  keys_run marked;
  const std::string small = marked.dir / "IN.TXT";
  test::write_text(small, "xyz");
  marked.lib.prompt_steps = {{prompt_step::action::enter, small}};
  marked.start("abc", {cmd(ec::toggle_mark), cmd(command::import_file), cmd(ec::toggle_mark),
                       cmd(ec::end_edit)});
  EXPECT_EQ(marked.lib.reported(), std::vector<std::uint16_t>{0x8054});
  EXPECT_EQ(marked.result, 0);

  keys_run full;
  full.set.text_limit = 100;
  const std::string big = full.dir / "BIG.TXT";
  test::write_text(big, digits(99));
  full.lib.prompt_steps = {{prompt_step::action::enter, big}};
  // 59 characters fit behind the 40 there; the other 40 are refused.
  full.start(std::string(40, '-'), import_events(), {answer_yes});
  EXPECT_EQ(full.lib.reported(), std::vector<std::uint16_t>{0x8053});
  EXPECT_EQ(full.saved(), digits(59) + std::string(40, '-'));
  EXPECT_FALSE(full.lib.has_handler(command::import_next));
}

TEST(CommandKeys, ImportPromptChecksTheNameAndPicksFromADirectory) {
  keys_run run;
  test::write_text(run.dir / "A.TXT", "from a");
  test::write_text(run.dir / "B.TXT", "from b");
  run.lib.prompt_steps = {
      {prompt_step::action::enter, run.dir / "MISSING.TXT"},  // refused, the prompt stays
      {prompt_step::action::pick, ""},                         // F3: directory prompt
      {prompt_step::action::enter, run.dir.path()},            // the directory, '/' added
      {prompt_step::action::enter, "", true},                  // Enter on the picked name
  };
  run.lib.picks = {1};
  run.start("", import_events(), {answer_yes});
  EXPECT_EQ(run.saved(), "from b");
  std::vector<std::uint16_t> prompts;
  const recorded_call* list = nullptr;
  for (const recorded_call& c : run.lib.calls) {
    if (c.what == recorded_call::kind::prompt) prompts.push_back(c.title);
    if (c.what == recorded_call::kind::pick_list) list = &c;
  }
  EXPECT_EQ(prompts, (std::vector<std::uint16_t>{0x80CC, 0x8100}));
  EXPECT_EQ(run.lib.reported(), std::vector<std::uint16_t>{0x80C0});
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->title, 0x80B0);
  EXPECT_EQ(list->row, (25 - 3) / 2 + 4);
  ASSERT_EQ(list->args.size(), 2u);
  EXPECT_EQ(std::get<std::string>(list->args[0]), "A.TXT");

  // Cancelled: nothing imported, nothing changed.
  keys_run cancelled;
  cancelled.lib.prompt_steps = {{prompt_step::action::cancel, ""}};
  cancelled.start("", import_events());
  EXPECT_EQ(cancelled.result, edit_result::empty);
  EXPECT_EQ(cancelled.lib.pushes, "|");
}

TEST(CommandKeys, ContinuationWithoutAnImportDoesNothing) {
  keys_run run;
  run.start("abc", {cmd(command::import_next), cmd(ec::end_edit)});
  EXPECT_EQ(run.result, 0);
  EXPECT_TRUE(run.lib.pushes.empty());  // no handler ran
}

}  // namespace
}  // namespace dov::kwil
