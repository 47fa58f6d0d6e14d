#include "editor/undo_log.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/recording_library.h"
#include "editor/text_engine.h"

namespace dov::kwil {
namespace {

// An engine state that tells `log` of its changes, wrapped at `width`.
struct logged_text {
  recording_library lib;
  undo_log log;
  edit_state s;
  explicit logged_text(const std::string& text, std::uint16_t width = 78, std::size_t steps = undo_log::default_steps)
      : log(steps) {
    s.listener = &log;
    EXPECT_TRUE(load_work_buffer(s, lib.allocate(1000), 1000, text, 19));
    s.text_width = width;
    rewrap(s);
    text_top(s);
  }
  // One event of the window: a step begins, then the edit.
  void typed(std::string_view chars) {
    for (const char c : chars) {
      log.begin(cursor(s), true);
      insert_char(s, static_cast<std::uint8_t>(c));
    }
  }
  void command(const std::function<void(edit_state&)>& edit) {
    log.begin(cursor(s), false);
    edit(s);
  }
  // Takes one step back as the window does: on the plain text.
  std::string undo_once() {
    std::string text = plain_text(s);
    if (const auto at = log.undo(text)) {
      EXPECT_LE(*at, text.size());
      load_work_buffer(s, std::move(s.work), s.work_size, text, 19);
      rewrap(s);
      go_to(s, *at);
    }
    return plain_text(s);
  }
};

// Each edit comes back, newest first, as far as the steps go: typing a
// word at a time, a deletion, a typeover, a cut and a paste, a wrapped
// paragraph whose soft breaks move.
TEST(UndoLog, EditsComeBackNewestFirst) {
  struct {
    const char* name;
    std::string start;
    std::function<void(logged_text&)> edits;
    std::vector<std::string> after_each_undo;
  } cases[] = {
      {"typing goes a word at a time", "", [](logged_text& t) { t.typed("one two three"); },
       {"one two ", "one ", "", ""}},
      {"Enter ends the word", "", [](logged_text& t) { t.typed("ab\ncd"); }, {"ab\n", "", ""}},
      {"a deletion comes back", "hello",
       [](logged_text& t) {
         t.command([](edit_state& s) { char_right(s); });
         t.command([&t](edit_state& s) { delete_char(s, t.lib); });
       },
       {"hello", "hello"}},
      {"typing after a move starts a new step", "xy",
       [](logged_text& t) {
         t.typed("a");
         t.command([](edit_state& s) { char_right(s); });
         t.typed("b");
       },
       {"axy", "xy"}},
      {"a cut block and its paste", "abcdef",
       [](logged_text& t) {
         t.command([](edit_state& s) { toggle_mark(s); });
         t.command([](edit_state& s) { char_right(s); char_right(s); });
         t.command([&t](edit_state& s) { delete_char(s, t.lib); });
         t.command([](edit_state& s) { text_bottom(s); });
         t.command([&t](edit_state& s) { paste_clipboard(s, t.lib); });
       },
       {"cdef", "abcdef", "abcdef"}},
      {"a paragraph wrapped anew keeps its blanks", "aaaa bbbb cccc",
       [](logged_text& t) { t.typed("zz "); },
       {"aaaa bbbb cccc"}},
  };
  for (auto& c : cases) {
    logged_text t(c.start, 6);
    c.edits(t);
    for (const std::string& want : c.after_each_undo) EXPECT_EQ(t.undo_once(), want) << c.name;
  }
}

// The cursor goes back to where the undone edit began.
TEST(UndoLog, TheCursorReturnsToTheEdit) {
  logged_text t("first line\nsecond line");
  t.command([](edit_state& s) { text_bottom(s); });
  t.typed("!");
  t.command([](edit_state& s) { text_top(s); });
  t.undo_once();
  EXPECT_EQ(cursor(t.s), 22u);
  EXPECT_EQ(t.s.column, 11);
}

// At least the last hundred steps are kept; the oldest go beyond the limit.
TEST(UndoLog, KeepsTheNewestStepsUpToItsLimit) {
  logged_text t("", 78, 150);
  for (int i = 0; i < 200; ++i) t.typed("w ");
  EXPECT_EQ(t.log.steps(), 150u);
  for (int i = 0; i < 150; ++i) t.undo_once();
  EXPECT_EQ(plain_text(t.s).size(), 100u);  // 50 words stay
  EXPECT_EQ(t.undo_once().size(), 100u);
}

// The clean point (load, a save) tells whether the text is the file's.
TEST(UndoLog, KnowsWhenTheTextIsAsSaved) {
  logged_text t("");
  EXPECT_TRUE(t.log.at_clean());
  t.typed("one ");
  EXPECT_FALSE(t.log.at_clean());
  t.log.mark_clean();  // saved
  t.typed("two");
  EXPECT_FALSE(t.log.at_clean());
  t.undo_once();
  EXPECT_TRUE(t.log.at_clean());
  t.undo_once();
  EXPECT_FALSE(t.log.at_clean());
  t.typed("x");  // the saved text cannot come back now
  t.undo_once();
  EXPECT_FALSE(t.log.at_clean());
}

// A text that does not match the step (a fault elsewhere) is left alone
// and the steps are dropped, never applied half.
TEST(UndoLog, AStepThatDoesNotFitIsDropped) {
  undo_log log;
  log.begin(0, true);
  log.inserted(0, "abc");
  std::string other = "xy";
  EXPECT_FALSE(log.undo(other));
  EXPECT_EQ(other, "xy");
  EXPECT_EQ(log.steps(), 0u);
}

}  // namespace
}  // namespace dov::kwil
