#include "editor/edit_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "editor/gap_buffer.h"
#include "editor/recording_library.h"
#include "editor/text_engine.h"
#include "editor/window_model_for_tests.h"

namespace dov::kwil {
namespace {

namespace ec = edit_command;

// Where the window's interior lies on a 25-row screen.
constexpr int text_top_row = 4;
constexpr int text_left = 1;

std::vector<input_event> typed(std::string_view s) {
  std::vector<input_event> out;
  for (char c : s) out.push_back(input_event::character(static_cast<std::uint8_t>(c)));
  return out;
}

std::vector<input_event> cmds(std::initializer_list<int> n) {
  std::vector<input_event> out;
  for (int c : n) out.push_back(input_event::command(c));
  return out;
}

std::vector<input_event> operator+(std::vector<input_event> a, const std::vector<input_event>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A recording library whose memory runs out after a number of
// allocations (-1: never).
struct test_library : recording_library {
  int allocations_left = -1;
  // The window's first text row whenever a question comes up.
  std::vector<std::string> behind_questions;
  int question(const message& m) override {
    behind_questions.push_back(row_text(4).substr(1, 78));
    return recording_library::question(m);
  }
  block allocate(std::size_t n) override {
    if (allocations_left == 0) return nullptr;
    if (allocations_left > 0) --allocations_left;
    return recording_library::allocate(n);
  }
};

// One editing run on a recording library: the text loaded into the
// buffer, the events and answers scripted; the run ends with the result
// or when the script is used up. Events arrive one at a time, each when
// the editor waits for input, as typed keys do; `all_queued` puts them
// all in the queue at once instead.
struct editor_run {
  test_library lib;
  settings set;
  text_buffer text;
  editing_context ctx;
  std::vector<int> end_results;  // what on_end was given, in order
  int result = 99;
  bool exhausted = false;

  std::deque<input_event> typing;

  void start(std::string_view initial, std::vector<input_event> events,
             std::deque<int> answers = {}, bool all_queued = false) {
    text = make_text_buffer(lib, set.text_limit);
    std::memcpy(text.bytes.get(), initial.data(), initial.size());
    if (all_queued) {
      lib.input.assign(events.begin(), events.end());
    } else {
      typing.assign(events.begin(), events.end());
      lib.set_idle_routine([this] {
        if (typing.empty()) return;
        lib.input.push_back(typing.front());
        typing.pop_front();
      });
    }
    lib.answers = std::move(answers);
    const int centre = (lib.screen_rows() - lib.reserved_rows()) / 2;
    try {
      result = edit_text(
          lib, set, ctx, centre - 1, 0, lib.screen_rows() - lib.reserved_rows() - 3, 78, "", text,
          set.text_limit,
          [this](int r, text_buffer&, const std::string&) {
            end_results.push_back(r);
            return 0;
          },
          "REPLY.TXT");
    } catch (const script_exhausted&) {
      exhausted = true;
    }
  }
  std::string buffer() const { return std::string(text.text()); }
  // Text row r of the window as shown (78 cells).
  std::string shown(int r) const { return lib.row_text(text_top_row + r).substr(text_left, 78); }
  int questions(std::uint16_t number) const {
    int n = 0;
    for (const recorded_call& c : lib.calls)
      if (c.what == recorded_call::kind::question && c.number == number) ++n;
    return n;
  }
  // The help topic pushed last before message box `number`.
  std::uint16_t help_for(std::uint16_t number) const {
    std::uint16_t topic = 0;
    for (const recorded_call& c : lib.calls) {
      if (c.what == recorded_call::kind::push_help) topic = c.number;
      if (c.what == recorded_call::kind::message_box && c.number == number) return topic;
    }
    return 0;
  }
};

std::string pad(std::string s) {
  s.resize(78, ' ');
  return s;
}

TEST(EditWindow, ParagraphTypedPastTheWidthIsShownWrappedAndSavedAsOneLine) {
  std::string para;
  for (int i = 0; i < 20; ++i) para += i ? " word" : "word";  // 99 characters
  editor_run run;
  run.start("", typed(para) + cmds({ec::end_edit}), {answer_yes});
  EXPECT_EQ(run.result, edit_result::changed);
  EXPECT_EQ(run.buffer(), para);
  // Shown as two display lines broken at the last blank before column 78.
  EXPECT_EQ(run.shown(0), pad(para.substr(0, 74)));
  EXPECT_EQ(run.shown(1), pad(para.substr(75)));
  EXPECT_EQ(run.questions(msg::save_question), 1);
}

TEST(EditWindow, TypeoverOverwritesButInsertsAtALineEnd) {
  editor_run run;
  run.start("ab\ncd",
            cmds({ec::toggle_insert}) + typed("X") + cmds({ec::char_right}) + typed("YZ") +
                cmds({ec::end_edit}),
            {answer_yes});
  EXPECT_EQ(run.buffer(), "XbYZ\ncd");
}

TEST(EditWindow, TypedCarriageReturnEndsTheLineAndNulDoesNothing) {
  editor_run run;
  run.start("ab", typed("x\ry") + std::vector<input_event>{input_event::character(0)} +
                      cmds({ec::end_edit}),
            {answer_yes});
  EXPECT_EQ(run.buffer(), "x\nyab");
}

// A line feed is a line end, and one that follows an Enter (CR LF of
// pasted DOS text) is part of that line end.
TEST(EditWindow, PastedLineEndsAreOneLineEndEach) {
  struct line_end_case {
    const char* name;
    std::vector<input_event> events;
    const char* text;
  };
  const line_end_case cases[] = {
      {"CR LF", typed("a\r\nb"), "a\nb"},
      {"LF alone", typed("a\nb\n\nc"), "a\nb\n\nc"},
      {"Enter key then LF", typed("a") + cmds({ec::new_line}) + typed("\nb"), "a\nb"},
      {"CR CR LF", typed("a\r\r\nb"), "a\n\nb"},
      {"LF after another key", typed("a\r") + cmds({ec::char_left}) + typed("\n"), "a\n\n"},
  };
  for (const line_end_case& c : cases) {
    editor_run run;
    run.start("", c.events + cmds({ec::end_edit}), {answer_yes});
    EXPECT_EQ(run.buffer(), c.text) << c.name;
  }
}

// What a reply cannot carry (sharp s, pound, box lines, control keys) is
// not inserted, also not over a character in typeover: a beep instead,
// one for a run of them that arrives at once (a paste), one each when
// typed.
TEST(EditWindow, CharactersTheFileCannotKeepAreRefusedWithABeep) {
  struct refusal_case {
    const char* name;
    std::string initial;
    std::vector<input_event> events;
    bool all_queued;
    const char* text;
    int beeps;
  };
  const refusal_case cases[] = {
      {"typed one by one", "", typed("a\xE1" "b\x9C\x13"), false, "ab", 3},
      {"pasted at once", "", typed("x\xE1\x9C\xCD\x13\x16" "y\xAB"), true, "xy", 1},
      {"kept letters and Ctrl-A pass", "", typed("\x82\x81\xA4\x01"), false, "\x82\x81\xA4\x01", 0},
      {"typeover keeps the character", "abc", cmds({ec::toggle_insert}) + typed("\xE1X"), false, "Xbc", 1},
  };
  for (const refusal_case& c : cases) {
    editor_run run;
    run.start(c.initial, c.events + cmds({ec::end_edit}), {answer_yes}, c.all_queued);
    EXPECT_EQ(run.buffer(), c.text) << c.name;
    EXPECT_EQ(run.lib.beeps, c.beeps) << c.name;
    EXPECT_EQ(run.shown(0), pad(c.text)) << c.name;
  }
}

TEST(EditWindow, TabStepsToTheNextMultipleOfFive) {
  struct tab_case {
    const char* text;  // the cursor goes to its end on the first line
    const char* expected;
    bool typeover;
  };
  const tab_case cases[] = {
      {"abc", "abc  ", false},        // column 3: two blanks
      {"abcde", "abcde     ", false},  // column 5: five blanks
      {"abc", "abc", true},            // typeover only moves (nothing to move over here)
  };
  for (const tab_case& c : cases) {
    editor_run run;
    std::vector<input_event> ev = cmds({ec::line_end});
    if (c.typeover) ev = ev + cmds({ec::toggle_insert});
    run.start(c.text, ev + cmds({ec::tab, ec::end_edit}), {answer_yes});
    EXPECT_EQ(run.buffer(), c.expected) << c.text;
  }
  // In typeover the tab moves over the text, and counts as a change.
  editor_run run;
  run.start("abcdefgh", cmds({ec::char_right, ec::toggle_insert, ec::tab}) + typed("X") +
                            cmds({ec::end_edit}),
            {answer_yes});
  EXPECT_EQ(run.buffer(), "abcdeXgh");
}

TEST(EditWindow, EndWithoutChangeAsksNothingAndNoDiscardsTheChanges) {
  editor_run unchanged;
  unchanged.start("hello", cmds({ec::char_right, ec::end_edit}));
  EXPECT_EQ(unchanged.result, 0);
  EXPECT_EQ(unchanged.lib.calls.end(),
            std::find_if(unchanged.lib.calls.begin(), unchanged.lib.calls.end(),
                         [](const recorded_call& c) { return c.what == recorded_call::kind::question; }));

  editor_run declined;
  declined.start("hello", typed("XY") + cmds({ec::end_edit}), {answer_no});
  EXPECT_EQ(declined.result, 0);
  EXPECT_EQ(declined.buffer(), "hello");

  // A cancelled question goes on editing; the next end asks again.
  editor_run cancelled;
  cancelled.start("hello", typed("X") + cmds({ec::end_edit, ec::end_edit}),
                  {answer_cancel, answer_yes});
  EXPECT_EQ(cancelled.result, edit_result::changed);
  EXPECT_EQ(cancelled.buffer(), "Xhello");
  EXPECT_EQ(cancelled.questions(msg::save_question), 2);
}

TEST(EditWindow, EmptiedTextSetsTheEmptyBit) {
  editor_run run;
  run.start("ab", cmds({ec::delete_right, ec::delete_right, ec::end_edit}), {answer_yes});
  EXPECT_EQ(run.result, edit_result::changed | edit_result::empty);
  EXPECT_EQ(run.end_results, std::vector<int>{edit_result::changed | edit_result::empty});
}

TEST(QuotePercentage, CountsQuoteLinesAgainstOtherLines) {
  auto lines = [](int quotes, int others) {
    std::string t;
    for (int i = 0; i < quotes; ++i) t += "> quoted\n";
    for (int i = 0; i < others; ++i) t += "mine\n";
    return t;
  };
  struct quote_case {
    std::string text;
    int expected;
  };
  const quote_case cases[] = {
      {lines(3, 1), 75},
      {lines(1, 3), -1},
      {lines(2, 2), 50},
      {"\n\n\n", -1},
      {"", -1},
      {lines(400, 100), 80},
      {"  > after two blanks\nmine\n", 50},      // '>' in column 2: a quote
      {"      > after six\nmine\n", -1},         // column 6: not a quote
      {"    >x\n", 100},                          // column 4 still counts
      {"a\rb> c\r>d", 66},                        // soft breaks end lines too
  };
  for (const quote_case& c : cases) EXPECT_EQ(quote_percentage(c.text), c.expected) << c.text;
}

TEST(EditWindow, QuoteWarningStaysOpenDuringTheSaveQuestion) {
  editor_run run;
  run.start("> a\n> b\n> c\nmine", typed("X") + cmds({ec::end_edit}), {answer_yes});
  std::vector<recorded_call::kind> order;
  const recorded_call* warning = nullptr;
  for (const recorded_call& c : run.lib.calls) {
    if (c.what == recorded_call::kind::message_window) warning = &c;
    if (c.what == recorded_call::kind::message_window || c.what == recorded_call::kind::question ||
        c.what == recorded_call::kind::close_window)
      order.push_back(c.what);
  }
  ASSERT_NE(warning, nullptr);
  EXPECT_EQ(warning->text, "75%% of your message is quotes!");  // formatted again by the window
  EXPECT_EQ(warning->row, (25 - 3) / 2 - 4);
  EXPECT_EQ(order, (std::vector<recorded_call::kind>{recorded_call::kind::message_window,
                                                     recorded_call::kind::question,
                                                     recorded_call::kind::close_window}));

  editor_run off;
  off.set.quote_check_off = true;
  off.start("> a\n> b\n> c\nmine", typed("X") + cmds({ec::end_edit}), {answer_yes});
  EXPECT_EQ(off.lib.open_windows(), 0);
  for (const recorded_call& c : off.lib.calls) EXPECT_NE(c.what, recorded_call::kind::message_window);
}

TEST(EditWindow, RefusalsShowTheirMessageWithTheirHelpAndChangeNothing) {
  struct refusal {
    const char* name;
    std::vector<input_event> events;
    std::uint16_t message;
    std::uint16_t help;
  };
  const refusal cases[] = {
      {"typing while marking", cmds({ec::toggle_mark}) + typed("x"), msg::block_marked,
       help::block_marked},
      {"new line while marking", cmds({ec::toggle_mark, ec::new_line}), msg::block_marked,
       help::block_marked},
      {"delete left while marking", cmds({ec::char_right, ec::toggle_mark, ec::delete_left}),
       msg::block_marked, help::block_marked},
      {"paste while marking", cmds({ec::toggle_mark, ec::paste}), msg::block_marked,
       help::block_marked},
      {"paste of an empty clipboard", cmds({ec::paste}), msg::clipboard_empty,
       help::clipboard_empty},
      {"cut of an empty block", cmds({ec::toggle_mark, ec::delete_right}), msg::empty_block,
       help::empty_block},
  };
  for (const refusal& c : cases) {
    editor_run run;
    run.start("abc", c.events + cmds({ec::end_edit}));
    EXPECT_EQ(run.lib.reported(), std::vector<std::uint16_t>{c.message}) << c.name;
    EXPECT_EQ(run.help_for(c.message), c.help) << c.name;
    EXPECT_EQ(run.result, 0) << c.name;  // nothing changed: no question
    EXPECT_EQ(run.buffer(), "abc") << c.name;
  }
}

TEST(EditWindow, FullTextRefusesTypingWithoutChangingIt) {
  editor_run run;
  run.set.text_limit = 10;
  run.start("123456789", cmds({ec::text_bottom}) + typed("x") + cmds({ec::new_line, ec::end_edit}));
  EXPECT_EQ(run.lib.reported(), (std::vector<std::uint16_t>{msg::text_full, msg::text_full}));
  EXPECT_EQ(run.help_for(msg::text_full), help::text_full);
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.buffer(), "123456789");

  // Each key typed by itself shows the box; characters already queued
  // behind a refused one are lost without a box each.
  for (const bool queued : {false, true}) {
    editor_run burst;
    burst.set.text_limit = 10;
    burst.start("123456789", cmds({ec::text_bottom}) + typed("xyz") + cmds({ec::end_edit}), {},
                queued);
    EXPECT_EQ(burst.lib.reported(), std::vector<std::uint16_t>(queued ? 1 : 3, msg::text_full))
        << queued;
    EXPECT_EQ(burst.buffer(), "123456789") << queued;
  }
}

TEST(EditWindow, CutWithoutMemoryForTheClipboardIsRefused) {
  editor_run run;
  run.lib.allocations_left = 2;  // the text buffer and the work buffer
  run.start("abc", cmds({ec::toggle_mark, ec::char_right, ec::delete_right, ec::end_edit}));
  EXPECT_EQ(run.lib.reported(), std::vector<std::uint16_t>{msg::no_clipboard_memory});
  EXPECT_EQ(run.help_for(msg::no_clipboard_memory), help::no_clipboard_memory);
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.buffer(), "abc");
}

TEST(EditWindow, InsertAndPasteKeysSwapWhenReversed) {
  // Cut "ab" into the clipboard, then the paste key and the insert key.
  const auto events = cmds({ec::toggle_mark, ec::char_right, ec::char_right, ec::delete_right,
                            ec::paste}) +
                      typed("X") + cmds({ec::end_edit});
  editor_run normal;
  normal.start("abcd", events, {answer_yes});
  EXPECT_EQ(normal.buffer(), "abXcd");

  editor_run reversed;
  reversed.set.insert_reversed = true;
  reversed.start("abcd", events, {answer_yes});  // F9 switched to typeover: X replaces c
  EXPECT_EQ(reversed.buffer(), "Xd");

  editor_run reversed_ins;
  reversed_ins.set.insert_reversed = true;
  reversed_ins.start("abcd", cmds({ec::toggle_mark, ec::char_right, ec::delete_right,
                                   ec::toggle_insert, ec::toggle_insert, ec::end_edit}),
                     {answer_yes});
  EXPECT_EQ(reversed_ins.buffer(), "aabcd");
}

TEST(EditWindow, RestoreTextBringsBackTheLoadedText) {
  editor_run run;
  run.start("original", typed("new ") + cmds({ec::restore_text, ec::end_edit}), {answer_yes});
  EXPECT_EQ(run.questions(msg::restore_question), 1);
  EXPECT_EQ(run.questions(msg::save_question), 0);  // nothing changed any more
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.shown(0), pad("original"));

  editor_run kept;
  kept.start("original", typed("new ") + cmds({ec::restore_text, ec::end_edit}),
             {answer_no, answer_yes});
  EXPECT_EQ(kept.buffer(), "new original");

  editor_run nothing;  // nothing changed: no question
  nothing.start("original", cmds({ec::restore_text, ec::end_edit}));
  EXPECT_EQ(nothing.questions(msg::restore_question), 0);
}

TEST(EditWindow, MouseDragMarksABlockAndRightReleaseEnds) {
  // Press at text column 2, drag to column 6, release; Del cuts "cdef".
  const auto events = std::vector<input_event>{
      input_event::mouse(1, 1, text_left + 2, text_top_row),
      input_event::mouse(1, 0, text_left + 6, text_top_row),
      input_event::mouse(0, 1, text_left + 6, text_top_row),
      input_event::command(ec::delete_right),
      input_event::mouse(2, 2, 40, 10),
      input_event::mouse(0, 2, 40, 10),
  };
  editor_run run;
  run.start("abcdefgh\nsecond", events, {answer_yes});
  EXPECT_EQ(run.result, edit_result::changed);
  EXPECT_EQ(run.buffer(), "abgh\nsecond");
  EXPECT_EQ(run.lib.clipboard().view(), "cdef");

  // A plain click only places the cursor; a click past a line's end stops there.
  editor_run click;
  click.start("abc\nlonger line",
              std::vector<input_event>{input_event::mouse(1, 1, text_left + 30, text_top_row),
                                       input_event::mouse(0, 1, text_left + 30, text_top_row)} +
                  typed("X") + cmds({ec::end_edit}),
              {answer_yes});
  EXPECT_EQ(click.buffer(), "abcX\nlonger line");

  // A click queued behind text_bottom points into the window as text_bottom
  // leaves it (the last line on the bottom row), not as last drawn.
  std::string lines;
  for (int i = 1; i <= 40; ++i) lines += "L" + std::to_string(i) + "\n";
  editor_run queued;
  queued.start(lines,
               cmds({ec::text_bottom}) +
                   std::vector<input_event>{input_event::mouse(1, 1, text_left + 2, text_top_row),
                                            input_event::mouse(0, 1, text_left + 2, text_top_row)} +
                   typed("X") + cmds({ec::end_edit}),
               {answer_yes}, true);
  // 19 text rows: the empty line after the last break at the bottom, L23 on top;
  // the click at its column 2 puts X between "L2" and "3".
  EXPECT_NE(queued.buffer().find("\nL2X3\n"), std::string::npos) << queued.buffer();
}

TEST(EditWindow, CursorMovesDrawNothingAndATypedCharacterRedrawsItsRow) {
  editor_run run;
  // Marks on the screen that a redraw would wipe out.
  run.lib.install_handler(0x40, [&run] {
    run.lib.write_text(text_top_row + 0, text_left + 20, "#", 0x07);
    run.lib.write_text(text_top_row + 1, text_left + 20, "#", 0x07);
  });
  std::vector<std::string> snapshots;
  run.lib.install_handler(0x41, [&] { snapshots.push_back(run.shown(0) + "|" + run.shown(1)); });
  run.start("first line\nsecond line",
            cmds({0x40, ec::char_right, ec::line_down, ec::line_up, 0x41}) + typed("x") +
                cmds({0x41, ec::end_edit}),
            {answer_no});
  ASSERT_EQ(snapshots.size(), 2u);
  // The moves: both marks still there.
  EXPECT_EQ(snapshots[0], pad("first line          #") + "|" + pad("second line         #"));
  // The typed character: its row drawn again, the row below untouched.
  EXPECT_EQ(snapshots[1], pad("fxirst line") + "|" + pad("second line         #"));
}

TEST(EditWindow, CutThatLeavesAFinalBreakBlanksTheRowsBelowTheText) {
  // "b c d" cut out of five lines: the text ends with "e" and a line
  // feed, and the rows that showed c, d and e must go blank.
  editor_run run;
  run.start("a\nb\nc\nd\ne\n", cmds({ec::line_down, ec::toggle_mark, ec::line_down, ec::line_down,
                                         ec::line_down, ec::delete_right}));
  EXPECT_TRUE(run.exhausted);
  EXPECT_EQ(run.shown(0), pad("a"));
  EXPECT_EQ(run.shown(1), pad("e"));
  for (int r = 2; r <= 5; ++r) EXPECT_EQ(run.shown(r), pad(""));
}

TEST(EditWindow, RedrawWaitsWhileKeysAreQueuedButTheFirstIsNeverPutOff) {
  editor_run run;
  std::vector<std::string> seen;
  run.lib.install_handler(0x40, [&] { seen.push_back(run.shown(0)); });
  run.start("loaded", typed("ab") + cmds({0x40}) + cmds({ec::char_right, 0x40, ec::char_left}), {},
            true);
  EXPECT_TRUE(run.exhausted);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], pad("loaded"));    // drawn at once; "ab" waited behind the queue
  EXPECT_EQ(seen[1], pad("loaded"));    // still queued: the probe command was waiting
  EXPECT_EQ(run.shown(0), pad("abloaded"));  // drawn when the queue ran dry
}

// Keys typed ahead put the redraw off, but not past a question: the
// restore and save questions are asked over the text as it stands.
TEST(EditWindow, QuestionsShowTheTextTypedAheadOfThem) {
  editor_run run;
  run.start("loaded", typed("a") + cmds({ec::restore_text}) + typed("b") + cmds({ec::end_edit}),
            {answer_cancel, answer_yes}, true);
  EXPECT_EQ(run.lib.behind_questions, (std::vector<std::string>{pad("aloaded"), pad("abloaded")}));
  EXPECT_EQ(run.buffer(), "abloaded");
}

TEST(EditWindow, WindowOrBufferFailuresEndAtOnce) {
  recording_library lib;
  settings set;
  text_buffer text = make_text_buffer(lib, set.text_limit);
  std::vector<int> ends;
  const end_routine on_end = [&](int r, text_buffer&, const std::string&) {
    ends.push_back(r);
    return 0;
  };
  editing_context ctx;
  EXPECT_EQ(edit_text(lib, set, ctx, 0, 0, 40, 78, "", text, set.text_limit, on_end, "F"),
            edit_result::no_window);
  EXPECT_EQ(lib.reported(), std::vector<std::uint16_t>{msg::window_too_big});

  lib.calls.clear();
  lib.max_allocation = 100;
  EXPECT_EQ(edit_text(lib, set, ctx, 10, 0, 19, 78, "", text, 1000, on_end, "F"),
            edit_result::no_work_buffer);
  EXPECT_EQ(lib.reported(), std::vector<std::uint16_t>{msg::no_memory});

  lib.calls.clear();
  std::memcpy(text.bytes.get(), "0123456789", 10);
  EXPECT_EQ(edit_text(lib, set, ctx, 10, 0, 19, 78, "", text, 10, on_end, "F"), edit_result::too_long);
  EXPECT_EQ(lib.reported(), std::vector<std::uint16_t>{msg::text_over_limit});
  EXPECT_EQ(lib.open_frames(), 0);
  EXPECT_EQ(ends, (std::vector<int>{edit_result::no_window, edit_result::no_work_buffer,
                                    edit_result::too_long}));
}

TEST(EditWindow, EndRoutineCanResumeEditing) {
  editor_run run;
  int calls = 0;
  run.text = make_text_buffer(run.lib, run.set.text_limit);
  run.lib.input.assign({input_event::command(ec::end_edit), input_event::character('Z'),
                        input_event::command(ec::end_edit)});
  run.lib.answers = {answer_yes};
  const int r = edit_text(run.lib, run.set, run.ctx, 10, 0, 19, 78, "", run.text, run.set.text_limit,
                          [&](int, text_buffer&, const std::string&) { return ++calls == 1 ? -1 : 0; },
                          "F");
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(r, edit_result::changed);
  EXPECT_EQ(run.buffer(), "Z");
}

// Ctrl-S hands the end routine the text and editing goes on. After a
// save that worked the text counts as unchanged (nothing is asked at the
// end) and F2 brings back what was saved; a failed one changes nothing.
TEST(EditWindow, SaveNowKeepsEditing) {
  struct {
    const char* name;
    bool save_works;
    std::vector<input_event> events;
    std::string buffer;  // at the end (No, or nothing asked)
    int save_questions;
  } cases[] = {
      {"saved, then more typed", true, typed("ab") + cmds({ec::save_now}) + typed("c") + cmds({ec::end_edit}),
       "ab", 1},
      {"saved, nothing more", true, typed("ab") + cmds({ec::save_now, ec::end_edit}), "ab", 0},
      {"saved, more typed, F2", true,
       typed("ab") + cmds({ec::save_now}) + typed("c") + cmds({ec::restore_text, ec::end_edit}), "ab", 0},
      {"the save fails", false, typed("ab") + cmds({ec::save_now, ec::end_edit}), "", 1},
  };
  for (const auto& c : cases) {
    editor_run run;
    run.text = make_text_buffer(run.lib, run.set.text_limit);
    run.lib.input.assign(c.events.begin(), c.events.end());
    run.lib.answers = {answer_yes, answer_no};  // F2's question, else the save question
    if (c.save_questions == 1) run.lib.answers = {answer_no};
    std::vector<std::string> handed;
    const int r = edit_text(run.lib, run.set, run.ctx, 10, 0, 19, 78, "", run.text, run.set.text_limit,
                            [&](int result, text_buffer& t, const std::string&) {
                              if (result & edit_result::changed) handed.emplace_back(t.text());
                              return (result & edit_result::changed) && !c.save_works ? -1 : 0;
                            },
                            "F");
    EXPECT_EQ(r & edit_result::changed, 0) << c.name;
    EXPECT_EQ(handed, std::vector<std::string>{"ab"}) << c.name;
    EXPECT_EQ(run.buffer(), c.buffer) << c.name;
    EXPECT_EQ(run.questions(msg::save_question), c.save_questions) << c.name;
  }
}

// The file loaded has gone while it was edited: the end and Ctrl-S ask
// the question that says so; N at Ctrl-S saves nothing and editing goes
// on; a file still there gets the usual question.
TEST(EditWindow, GoneFileIsSaidAtEverySave) {
  struct gone_case {
    const char* name;
    bool gone;
    std::vector<input_event> events;
    std::deque<int> answers;
    int saves;  // texts handed to the end routine
    int removed_questions;
    int save_questions;
  };
  const gone_case cases[] = {
      {"end, gone", true, typed("x") + cmds({ec::end_edit}), {answer_yes}, 1, 1, 0},
      {"end, there", false, typed("x") + cmds({ec::end_edit}), {answer_yes}, 1, 0, 1},
      {"Ctrl-S, gone, No", true, typed("x") + cmds({ec::save_now}) + cmds({ec::end_edit}), {answer_no, answer_no},
       0, 2, 0},
      {"Ctrl-S, gone, Yes", true, typed("x") + cmds({ec::save_now, ec::end_edit}), {answer_yes}, 1, 1, 0},
  };
  for (const gone_case& c : cases) {
    editor_run run;
    run.text = make_text_buffer(run.lib, run.set.text_limit);
    run.ctx.loaded_file_gone = [&c] { return c.gone; };
    run.lib.input.assign(c.events.begin(), c.events.end());
    run.lib.answers = c.answers;
    int saves = 0;
    edit_text(run.lib, run.set, run.ctx, 10, 0, 19, 78, "", run.text, run.set.text_limit,
              [&](int result, text_buffer&, const std::string&) {
                if (result & edit_result::changed) ++saves;
                return 0;
              },
              "F");
    EXPECT_EQ(saves, c.saves) << c.name;
    EXPECT_EQ(run.questions(msg::save_removed_question), c.removed_questions) << c.name;
    EXPECT_EQ(run.questions(msg::save_question), c.save_questions) << c.name;
  }
}

// Undo through the window: the text and the cursor as before the last
// edit; back at the loaded text the end asks nothing.
TEST(EditWindow, UndoTakesBackTheLastEdits) {
  editor_run run;
  run.start("Hi", cmds({ec::text_bottom}) + typed(" there") + cmds({ec::delete_left, ec::undo}) +
                      typed("!") + cmds({ec::undo, ec::undo, ec::end_edit}));
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.buffer(), "Hi");
  EXPECT_EQ(run.questions(msg::save_question), 0);
  EXPECT_TRUE(run.end_results == std::vector<int>{0});
}

// Shift with a cursor key marks as F7 and the key do; a marked block goes
// on growing.
TEST(EditWindow, MarkingMovesStartABlock) {
  editor_run run;
  run.start("abcdef", cmds({ec::marking(ec::char_right), ec::marking(ec::char_right), ec::char_right,
                            ec::delete_right, ec::end_edit}),
            {answer_yes});
  EXPECT_EQ(run.buffer(), "def");
}

TEST(StatusIndicators, ShowModeAndMarkAndComeBackAfterBeingCovered) {
  editor_run run;
  std::vector<std::string> rows;
  run.lib.set_idle_routine([&] {
    status_indicators(run.lib, run.ctx);
    rows.push_back(run.lib.row_text(3).substr(0, 50));
  });
  const std::string frame(50, '\xCD');
  // The frame line as the window draws it; the recording library draws
  // no frames, so put one there.
  run.lib.write_text(3, 0, frame, 0x1E);
  run.lib.input.clear();
  run.start("abc", {}, {}, true);  // idle: insert, no mark
  ASSERT_TRUE(run.exhausted);
  ASSERT_EQ(rows.size(), 1u);
  std::string expected = frame;
  expected.replace(5, 12, "\xCD\xB9 INSERT \xCC\xCD");
  expected.replace(35, 10, std::string(10, '\xCD'));
  EXPECT_EQ(rows[0], expected);
  EXPECT_EQ(run.lib.cell(3, 6).attr, run.lib.colour(colour_slot::frame));
}

// The indicators on one library across several idle moments.
TEST(StatusIndicators, RedrawnOnlyWhenChangedOrOverwritten) {
  recording_library lib;
  settings set;
  text_buffer text = make_text_buffer(lib, set.text_limit);
  editing_context ctx;
  std::vector<std::string> rows;
  int step = 0;
  lib.set_idle_routine([&] {
    status_indicators(lib, ctx);
    rows.push_back(lib.row_text(3).substr(0, 50));
    switch (step++) {
      case 0: lib.input.push_back(input_event::command(ec::toggle_insert)); break;
      case 1: lib.input.push_back(input_event::command(ec::toggle_mark)); break;
      case 2:
        // A popup covered row 3 ...
        lib.write_text(3, 0, "POPUP POPUP POPUP", 0x70);
        lib.input.push_back(input_event::command(ec::char_right));
        break;
      case 3:
        // ... a stray write that leaves column 6 blank is not noticed.
        lib.write_text(3, 36, "zz", 0x70);
        lib.input.push_back(input_event::command(ec::char_right));
        break;
      default: break;
    }
  });
  try {
    edit_text(lib, set, ctx, 10, 0, 19, 78, "", text, set.text_limit, nullptr, "F");
  } catch (const script_exhausted&) {
  }
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[1].substr(5, 12), "\xB5 TypeOver \xC6");
  EXPECT_EQ(rows[2].substr(35, 10), "\xB5  Mark  \xC6");
  EXPECT_EQ(rows[3].substr(0, 17), "POPUP\xB5 TypeOver \xC6");   // drawn again over the popup
  EXPECT_EQ(rows[3].substr(35, 10), "\xB5  Mark  \xC6");
  EXPECT_EQ(rows[4].substr(35, 10), "\xB5zzMark  \xC6");
}

TEST(StatusIndicators, NothingWithoutAnEditingWindow) {
  recording_library lib;
  editing_context ctx;
  status_indicators(lib, ctx);
  EXPECT_TRUE(lib.calls.empty());
}

}  // namespace
}  // namespace dov::kwil

namespace dov::kwil {
namespace {

// Random typing, editing, moves, marks and mouse on a text longer than
// the window: after every redraw the window shows exactly what a whole
// redraw would, and the cursor stands where the engine has it.
TEST(EditWindow, IncrementalRedrawAlwaysShowsTheText) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    std::mt19937 rng(seed);
    editor_run run;
    std::string text;
    for (int i = 0; i < 60; ++i) text += i % 9 == 8 ? "\n" : (i % 4 ? "some words here " : "x");
    int checks = 0;
    std::string failure;
    run.lib.set_idle_routine([&] {
      const edit_state* s = run.ctx.open_text;
      if (!s || !failure.empty()) return;
      if (const std::string d = window_difference(*s, run.lib, 1); !d.empty())
        failure = d + " after " + std::to_string(checks) + " keys";
      ++checks;
      if (checks > 1500) return;
      // The next key.
      const int pick = std::uniform_int_distribution<int>(0, 99)(rng);
      input_event e;
      if (pick < 40) {
        const char* chars = "abc d\n  efgh";
        e = input_event::character(static_cast<std::uint8_t>(chars[rng() % 12]));
      } else if (pick < 85) {
        static const int commands[] = {ec::delete_left, ec::delete_right, ec::new_line, ec::paste,
                                       ec::toggle_mark, ec::tab, ec::toggle_insert, ec::line_up,
                                       ec::line_down, ec::char_left, ec::char_right, ec::text_top,
                                       ec::text_bottom, ec::line_home, ec::line_end, ec::page_up,
                                       ec::page_down, ec::word_left, ec::word_right};
        e = input_event::command(commands[rng() % std::size(commands)]);
      } else {
        const int buttons = static_cast<int>(rng() % 2);
        e = input_event::mouse(buttons, static_cast<int>(rng() % 2), static_cast<int>(rng() % 80),
                               static_cast<int>(rng() % 25));
        e.changed = buttons ^ static_cast<int>(rng() % 2);
      }
      run.lib.input.push_back(e);
    });
    run.start(text, {}, {}, true);
    EXPECT_TRUE(run.exhausted);
    EXPECT_EQ(failure, "") << "seed " << seed;
    EXPECT_GT(checks, 1000) << "seed " << seed;
  }
}

}  // namespace
}  // namespace dov::kwil
