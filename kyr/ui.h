// The reader's screen: a title row, a framed list or text window, a key
// row at the bottom, and the boxes and prompts it asks with.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dov::kyr {

namespace colour {
constexpr std::uint8_t title = 0x1F;    // bright white on blue
constexpr std::uint8_t frame = 0x1B;    // bright cyan on blue
constexpr std::uint8_t text = 0x17;     // grey on blue
constexpr std::uint8_t heading = 0x1E;  // yellow on blue
constexpr std::uint8_t bar = 0x70;      // black on grey
constexpr std::uint8_t keys = 0x30;     // black on cyan
constexpr std::uint8_t quote = 0x1B;
constexpr std::uint8_t box = 0x4F;      // bright white on red: notices
constexpr std::uint8_t ask = 0x3F;      // bright white on cyan: questions
constexpr std::uint8_t unread = 0x1F;
}  // namespace colour

// `text` cut or blank-padded to exactly `width`.
std::string fit(std::string_view text, std::size_t width);

// The whole screen: the title row (row 0), a frame from row 1 to rows-2
// titled `frame_title`, and the key row (the last). Leaves the frame the
// active window.
void paint_page(std::string_view title, std::string_view frame_title, std::string_view key_row);
// Closes what paint_page opened.
void end_page();
// The key row's text, replaced.
void show_key_row(std::string_view text, std::uint8_t attr = colour::keys);

// A scrolling list in the active window: a bar over `count` rows, the
// first `heading_rows` rows of the window left to the caller.
class list_state {
 public:
  void reset(int count, int bar);
  // Up, Down, PgUp, PgDn, Home, End: true when the key moved (or would
  // move) the bar and is used.
  bool press(int key, int page);
  void set_bar(int bar);
  int bar() const { return bar_; }
  int count() const { return count_; }
  // The first row shown on a page of `page` rows, the bar in view.
  int top(int page);

 private:
  int count_ = 0, bar_ = 0, top_ = 0;
};

// The next key for a list drawn from window row `first_row` on: the
// wheel stands for Up and Down, a left click on a row moves the bar there
// (0: redraw and ask again) and, when it is on it already, gives Enter.
int next_list_key(list_state& list, int first_row, int page);

// A one-line prompt on the key row: `label` and an editable text
// (Backspace, Del, Left, Right, Home, End; typed characters are inserted
// at the cursor, which starts at the end). True with the text on Enter,
// false on Esc.
bool ask_line(std::string_view label, std::string& text, std::size_t limit);
// A question box: Y or N (Enter is `enter_is`); Esc gives false too.
bool ask_yes_no(std::string_view question, bool enter_is = false);
// A notice box that waits for a key.
void notice(std::string_view text);

// A box of lines that waits for a key (the help texts).
void show_lines_box(std::string_view title, const std::vector<std::string>& lines);

}  // namespace dov::kyr
