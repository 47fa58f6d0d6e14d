/*
 * Draws the reader's pages, boxes and prompts, and turns keys and mouse events into list moves or
 * edited text. paint_page leaves its frame as the active window; a caller then loops over
 * list_state::top to find the first row to draw, next_list_key to wait and list_state::press to
 * move the bar. These calls must get the same page size, since top() also updates the stored
 * scroll position. Boxes open a window over the page, wait for a key and close it, while ask_line
 * works on the key row and leaves its prompt there.
 */
#include "kyr/ui.h"

#include <algorithm>

#include "common/version.h"
#include "common/window.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace dov::kyr {
namespace {

// A bit mask, tested against both the changed and the held buttons of an event.
constexpr int left_button = 1;

int last_row() { return screen::rows() - 1; }

// A framed box centred on the screen, `lines` rows inside.
bool open_box(int lines, int width, std::uint8_t attr) {
  // The 2 is the border. With 25 rows and one line, (25 - 1 - 2) / 2 = 11, so the box covers rows
  // 11 to 13. The minimum of 1 keeps the title row clear.
  const int top = std::max(1, (screen::rows() - lines - 2) / 2);
  const int left = (screen::columns - width - 2) / 2;
  return win::open(top, left, top + lines + 1, left + width + 1, win::border_style::double_top, attr, attr);
}

}  // namespace

std::string fit(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, std::min(text.size(), width)));
  // The text is at most width long by now, so this only pads.
  out.resize(width, ' ');
  return out;
}

// Releases all open windows first, boxes included, so that repeated painting does not stack them
// up.
void paint_page(std::string_view title, std::string_view frame_title, std::string_view key_row) {
  while (win::depth() > 0) win::release();
  win::put_text_at(0, 0, fit(title, screen::columns), colour::title);
  win::open(1, 0, last_row() - 1, screen::columns - 1, win::border_style::double_top, colour::frame, colour::text);
  win::title(frame_title);
  show_key_row(key_row);
  win::hide_cursor();
}

void end_page() {
  while (win::depth() > 0) win::release();
}

void show_key_row(std::string_view text, std::uint8_t attr) {
  // Padding to the full width wipes out what a longer text left there.
  win::put_text_at(last_row(), 0, fit(text, screen::columns), attr);
}

void list_state::reset(int count, int bar) {
  count_ = std::max(0, count);
  top_ = 0;
  set_bar(bar);
}

// An empty list is handled apart because std::clamp is undefined when its upper bound, here -1,
// lies below the lower one.
void list_state::set_bar(int bar) { bar_ = count_ == 0 ? 0 : std::clamp(bar, 0, count_ - 1); }

// True at either end as well, where the bar cannot move, so the caller does not give the key
// another meaning.
bool list_state::press(int key, int page) {
  page = std::max(1, page);
  switch (key) {
    case keyboard::key_up: set_bar(bar_ - 1); return true;
    case keyboard::key_down: set_bar(bar_ + 1); return true;
    case keyboard::key_pgup: set_bar(bar_ - page); return true;
    case keyboard::key_pgdn: set_bar(bar_ + page); return true;
    case keyboard::key_home: set_bar(0); return true;
    case keyboard::key_end: set_bar(count_ - 1); return true;
    default: return false;
  }
}

// Scrolls no further than the bar needs: with 30 rows, a page of 10, top 0 and bar 12, the top
// becomes 12 - 10 + 1 = 3. The last clamp keeps the page filled when it grows: at 25 rows a page
// the top is at most 5.
int list_state::top(int page) {
  page = std::max(1, page);
  if (bar_ < top_) top_ = bar_;
  if (bar_ >= top_ + page) top_ = bar_ - page + 1;
  top_ = std::clamp(top_, 0, std::max(0, count_ - page));
  return top_;
}

int next_list_key(list_state& list, int first_row, int page) {
  // The mouse is wanted during this wait alone, so each return below turns it off again.
  keyboard::want_mouse(true);
  for (;;) {
    const keyboard::event e = keyboard::next_event();
    if (e.kind == keyboard::event_kind::key) {
      keyboard::want_mouse(false);
      return e.key;
    }
    if (e.wheel != 0) {
      keyboard::want_mouse(false);
      return e.wheel < 0 ? keyboard::key_up : keyboard::key_down;
    }
    // The left button must have changed and be down now, which takes the press and passes over the
    // release.
    if (!(e.changed & left_button) || !(e.buttons & left_button)) continue;
    // A click on screen row 7, with the window starting at row 2 and first_row 0, is list row 5;
    // with top 3 that is entry 8.
    const int row = e.row - win::first_screen_row() - first_row;
    if (row < 0 || row >= page) continue;
    const int index = list.top(page) + row;
    if (index >= list.count()) continue;
    keyboard::want_mouse(false);
    if (index == list.bar()) return keyboard::key_enter;
    list.set_bar(index);
    return 0;  // nothing but the move: the caller redraws
  }
}

bool ask_line(std::string_view label, std::string& text, std::size_t limit) {
  // The edit is made on a copy, so Esc leaves text as it was. A text longer than limit is cut at
  // once.
  std::string edit = text.substr(0, std::min(text.size(), limit));
  std::size_t cursor = edit.size();
  const int row = last_row();
  // Unsigned, so the label must be shorter than the screen is wide.
  const std::size_t room = screen::columns - label.size() - 1;
  win::show_cursor();
  for (;;) {
    // Slides the text left to keep the cursor in view: with room 75 and the cursor at 75 the shift
    // is 1, and the cursor stands 74 cells after the label.
    const std::size_t shift = cursor >= room ? cursor - room + 1 : 0;
    win::put_text_at(row, 0, std::string(label), colour::ask);
    win::put_text_at(row, static_cast<int>(label.size()), fit(std::string_view(edit).substr(shift), room + 1),
                     colour::ask);
    screen::set_cursor(row, static_cast<int>(label.size() + cursor - shift));
    const int key = keyboard::read_key();
    if (key == keyboard::key_enter) {
      text = edit;
      win::hide_cursor();
      return true;
    }
    if (key == keyboard::key_esc) {
      win::hide_cursor();
      return false;
    }
    if (key == keyboard::key_backspace) {
      if (cursor > 0) edit.erase(--cursor, 1);
    } else if (key == keyboard::key_del) {
      if (cursor < edit.size()) edit.erase(cursor, 1);
    } else if (key == keyboard::key_left) {
      if (cursor > 0) --cursor;
    } else if (key == keyboard::key_right) {
      if (cursor < edit.size()) ++cursor;
    } else if (key == keyboard::key_home) {
      cursor = 0;
    } else if (key == keyboard::key_end) {
      cursor = edit.size();
    } else if (key >= ' ' && key <= 0xFF && key != 0x7F) {
      // At the limit the key is dropped, and the cursor stays because it moves in the insert
      // alone.
      if (edit.size() < limit) edit.insert(cursor++, 1, static_cast<char>(key));
    }
  }
}

bool ask_yes_no(std::string_view question, bool enter_is) {
  const int width = static_cast<int>(question.size()) + 4;
  // If the box cannot be opened the answer is false, whatever enter_is says.
  if (!open_box(1, width, colour::ask)) return false;
  win::put_text(0, 2, question, colour::ask);
  bool answer = false;
  for (;;) {
    const int key = keyboard::read_key();
    if (key == 'y' || key == 'Y') {
      answer = true;
      break;
    }
    if (key == 'n' || key == 'N' || key == keyboard::key_esc) break;
    if (key == keyboard::key_enter) {
      answer = enter_is;
      break;
    }
  }
  win::close();
  return answer;
}

void notice(std::string_view text) {
  // open_box adds two border columns, so the inside may be at most the screen's width less 2.
  const int width = std::min<int>(static_cast<int>(text.size()) + 4, screen::columns - 2);
  if (!open_box(1, width, colour::box)) return;
  win::put_text(0, 2, text, colour::box);
  keyboard::read_key();
  win::close();
}

void show_lines_box(std::string_view title, const std::vector<std::string>& lines) {
  std::size_t width = title.size() + 4;
  for (const std::string& l : lines) width = std::max(width, l.size() + 2);
  // At 25 rows up to 21 lines are shown: the box then covers rows 1 to 23, leaving the title and
  // key rows free. Further lines are left out.
  const int shown = std::min<int>(static_cast<int>(lines.size()), screen::rows() - 4);
  if (!open_box(shown, static_cast<int>(std::min<std::size_t>(width, screen::columns - 2)), colour::ask)) return;
  win::title(title);
  for (int r = 0; r < shown; ++r) win::put_text(r, 1, lines[static_cast<std::size_t>(r)], colour::ask);
  keyboard::read_key();
  win::close();
}

}  // namespace dov::kyr
