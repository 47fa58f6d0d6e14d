#include <gtest/gtest.h>

#include "editor/library.h"
#include "editor/recording_library.h"

namespace dov::kwil {
namespace {

// The editing window the editor asks for: top = centre row - 1, left 0,
// height rows - 3 reserved - 3, width 78; its frame must run from row 3 to
// row rows - 2 so the indicators and the help line stay where they belong.
TEST(PlaceWindow, EditingWindowFillsTheRowsBetweenTitleBoxAndHelpLine) {
  for (const int rows : {25, 43, 50, 66}) {
    const int centre = (rows - 3) / 2;
    const window_place p = place_window(rows, 3, centre - 1, 0, rows - 6, 78, "");
    EXPECT_EQ(p.top, 4) << rows;
    EXPECT_EQ(p.top + p.height, rows - 2) << rows;
    EXPECT_EQ(p.left, 1) << rows;
    EXPECT_EQ(p.width, 78) << rows;
  }
}

TEST(PlaceWindow, Cases) {
  struct test_case {
    int top, left, height, width;
    const char* title;
    window_place want;
  } cases[] = {
      {10, 10, 3, 20, "", {11, 11, 3, 20}},          // as asked
      {-1, -1, 3, 20, "", {12, 30, 3, 20}},          // centred between title box and help line
      {22, 70, 3, 20, "", {20, 59, 3, 20}},          // moved up and left to stay on screen
      {0, 0, 3, 20, "", {4, 1, 3, 20}},              // never over the title box
      {5, 0, 3, 4, "Longer title", {8, 1, 3, 14}},  // two title rows; the title widens it
      {0, 0, 22, 20, "", {2, 1, 22, 20}},            // too tall for the free rows: over them
      {0, 0, 24, 20, "", {0, 0, 0, 0}},              // too tall for the screen
      {0, 0, 3, 79, "", {0, 0, 0, 0}},               // too wide
      {0, 0, 0, 10, "", {0, 0, 0, 0}},               // no interior
  };
  for (const test_case& c : cases) {
    const window_place p = place_window(25, 3, c.top, c.left, c.height, c.width, c.title);
    EXPECT_EQ(p.top, c.want.top) << c.top << "," << c.left << " " << c.height << "x" << c.width;
    EXPECT_EQ(p.left, c.want.left) << c.top << "," << c.left << " " << c.height << "x" << c.width;
    EXPECT_EQ(p.height, c.want.height) << c.top << "," << c.left << " " << c.height << "x" << c.width;
    EXPECT_EQ(p.width, c.want.width) << c.top << "," << c.left << " " << c.height << "x" << c.width;
  }
}

// A handler that withdraws and reinstalls itself while it runs (as the
// DOS shell does) must not pull its own code out from under itself;
// events it pushes arrive in the order pushed from the last; commands
// outside the enabled set are dropped.
TEST(RecordingLibrary, HandlersQueueAndEnabledSet) {
  recording_library lib;
  int runs = 0;
  lib.install_handler(0x21, [&] {
    lib.withdraw_handler(0x21);
    ++runs;
    lib.push_event(input_event::character('b'));
    lib.push_event(input_event::character('a'));
    lib.install_handler(0x21, [&] { ++runs; });
  });
  command_set only_seven;
  only_seven.set(7);
  lib.set_enabled_commands(only_seven);
  lib.input = {input_event::command(0x21), input_event::command(3), input_event::command(7)};
  EXPECT_EQ(lib.next_event(), input_event::character('a'));
  EXPECT_EQ(lib.next_event(), input_event::character('b'));
  EXPECT_EQ(lib.next_event(), input_event::command(7));
  EXPECT_EQ(runs, 1);
  EXPECT_THROW(lib.next_event(), script_exhausted);
}

TEST(RecordingLibrary, PromptStepsRunTheAcceptCheckAndPickRoutine) {
  recording_library lib;
  prompt_request req;
  req.max_length = 8;
  req.text = "old";
  req.accept = [](const std::string& f) { return f != "missing"; };
  req.pick = [](std::string& f) { f += "/picked.txt"; };
  lib.prompt_steps = {{prompt_step::action::enter, "missing"},
                      {prompt_step::action::pick, ""},
                      {prompt_step::action::enter, "", true}};
  EXPECT_EQ(lib.prompt(req), prompt_accepted);
  EXPECT_EQ(req.text, "missing/");  // cut at the maximum length
  lib.prompt_steps = {{prompt_step::action::cancel, ""}};
  EXPECT_EQ(lib.prompt(req), prompt_cancelled);
}

}  // namespace
}  // namespace dov::kwil
