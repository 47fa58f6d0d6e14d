/*
 * Paints the title row and a converter's banner straight onto the screen, then keeps labels,
 * values, status and farewell inside one window. open_screen or open_box has to succeed first: the
 * later calls write to whichever window is active, and their text is dropped when there is none.
 * Rows are worked out from screen::rows(), so the layout follows the height of the screen.
 */
#include "common/progress_box.h"

#include <string>

#include "common/fatal_error.h"
#include "common/version.h"
#include "common/window.h"
#include "platform/clock.h"
#include "platform/screen.h"

namespace dov::progress {
namespace {

constexpr std::uint8_t title_attr = 0x31;
constexpr const char* title_text = "Kalvane Conversion System  v             ";  // 41 characters
constexpr int title_column = 2;
constexpr int version_column = 31;

constexpr std::uint8_t reader_banner_attr = 0x1E;
constexpr std::uint8_t banner_attr = 0x30;

constexpr std::uint8_t closing_box_attr = 0x60;
constexpr std::uint8_t closing_count_attr = 0x61;
constexpr std::uint8_t closing_thanks_attr = 0xE0;
constexpr int closing_count_row = 1;
constexpr int closing_thanks_row = 3;
constexpr unsigned closing_wait_ticks = 27;

// Text wider than the screen would give a negative column; it starts at 0 instead and put_text_at
// cuts its end. A 60-character line starts at column 10.
void centred_line(int row, std::string_view text, std::uint8_t attr) {
  const int col = (screen::columns - static_cast<int>(text.size())) / 2;
  win::put_text_at(row, col < 0 ? 0 : col, text, attr);
}

}  // namespace

// At 25 rows b is 8: the lines fall on rows 5, 6, 8, 9, 11 and 12, clear of the box, whose top is
// row 15.
void paint_banner(bool started_by_reader, const banner_lines& lines) {
  const int b = screen::rows() / 3;
  const std::uint8_t k = started_by_reader ? reader_banner_attr : banner_attr;
  const auto k1 = static_cast<std::uint8_t>(k + 1);
  centred_line(b - 3, lines.title, k);
  centred_line(b - 2, lines.subtitle, k);
  centred_line(b, lines.notices[0], k1);
  centred_line(b + 1, lines.notices[1], k1);
  centred_line(b + 3, lines.notices[2], k);
  centred_line(b + 4, lines.notices[3], k);
}

void open_screen(bool started_by_reader, const banner_lines& lines) {
  paint_title_row();
  paint_banner(started_by_reader, lines);
  if (!open_box()) fatal_error(error::no_memory, "");
}

void show_field(int row, std::string_view label, std::string_view value, std::uint8_t value_attr,
                std::uint8_t label_attribute) {
  // 27 cells: a 30-character value loses its last 3, a 5-character one is followed by 22 blanks.
  constexpr std::size_t value_width = 49 - value_column;
  win::put_text(row, label_column, label, label_attribute);
  std::string field(value.substr(0, value_width));
  field.resize(value_width, ' ');
  win::put_text(row, value_column, field, value_attr);
}

// The version goes second, over the blanks of title_text, which would otherwise wipe it out.
void paint_title_row() {
  win::put_text_at(1, title_column, title_text, title_attr);
  win::put_text_at(1, version_column, version_text, title_attr);
}

// Seven rows whatever the height, 15 to 21 on a screen of 25. Below 13 rows the bottom edge falls
// off the screen and win::open refuses.
bool open_box() {
  const int rows = screen::rows();
  return win::open(box_top(rows), box_left, box_bottom(rows), box_right, win::border_style::double_top,
                   box_border_attr, box_attr);
}

void show_status(std::string_view text) { win::put_text(status_row, label_column, text, status_attr); }

void show_closing(bool started_by_reader, std::uint8_t screen_attribute, std::string_view count_text,
                  std::string_view note) {
  if (!started_by_reader) win::blank_screen(screen_attribute);
  win::clear();
  // Blanking the screen wipes the border as well, and clear fills the interior only; recolour
  // draws the border again. It also resets the colour of every interior cell, so the texts have to
  // come after it.
  win::recolour(closing_box_attr, closing_box_attr);
  win::set_cursor(1, 0);
  win::centre(closing_count_row, count_text, closing_count_attr);
  if (!note.empty()) win::centre(closing_count_row + 1, note, closing_count_attr);
  const std::string thanks = std::string("That's it.  Thank you for using DOV ") + version_text + "!";
  win::centre(closing_thanks_row, thanks, closing_thanks_attr);
  // Left on the terminal's normal screen once the program has ended.
  const std::size_t first = count_text.find_first_not_of(' ');
  // A count of nothing but blanks leaves no line; otherwise the blanks at both ends are trimmed.
  if (first != std::string_view::npos)
    screen::leave_line(count_text.substr(first, count_text.find_last_not_of(' ') - first + 1));
  screen::leave_line(thanks);
  clock::wait_ticks(closing_wait_ticks);
  // Screen coordinates, because win::set_cursor would keep the cursor inside the box.
  screen::set_cursor(screen::rows() - 3, 0);
  win::show_cursor();
  screen::flush();
}

}  // namespace dov::progress
