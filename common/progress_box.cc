#include "common/progress_box.h"

#include <string>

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

constexpr std::uint8_t closing_box_attr = 0x60;
constexpr std::uint8_t closing_count_attr = 0x61;
constexpr std::uint8_t closing_thanks_attr = 0xE0;
constexpr int closing_count_row = 1;
constexpr int closing_thanks_row = 3;
constexpr unsigned closing_wait_ticks = 27;

}  // namespace

void paint_title_row() {
  win::put_text_at(1, title_column, title_text, title_attr);
  win::put_text_at(1, version_column, version_text, title_attr);
}

bool open_box() {
  const int rows = screen::rows();
  return win::open(box_top(rows), box_left, box_bottom(rows), box_right, win::border_style::double_top,
                   box_border_attr, box_attr);
}

void show_status(std::string_view text) { win::put_text(status_row, label_column, text, status_attr); }

void show_closing(bool started_by_reader, std::uint8_t screen_attribute, std::string_view count_text) {
  if (!started_by_reader) win::blank_screen(screen_attribute);
  win::clear();
  win::recolour(closing_box_attr, closing_box_attr);
  win::set_cursor(1, 0);
  win::centre(closing_count_row, count_text, closing_count_attr);
  const std::string thanks = std::string("That's it.  Thank you for using DOV ") + version_text + "!";
  win::centre(closing_thanks_row, thanks, closing_thanks_attr);
  clock::wait_ticks(closing_wait_ticks);
  screen::set_cursor(screen::rows() - 3, 0);
  win::show_cursor();
  screen::flush();
}

}  // namespace dov::progress
