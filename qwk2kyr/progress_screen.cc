#include "qwk2kyr/progress_screen.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <string>

#include "common/window.h"
#include "platform/clock.h"
#include "platform/screen.h"
#include "qwk2kyr/run_settings.h"

namespace dov::qwk {
namespace {

constexpr std::uint8_t title_attr = 0x31;
constexpr std::uint8_t reader_banner_attr = 0x1E;
constexpr std::uint8_t banner_attr = 0x30;
constexpr int box_left = 14;
constexpr int box_right = 64;
constexpr int count_row = 4;
constexpr std::uint8_t closing_attr = 0x60;
constexpr std::uint8_t closing_count_attr = 0x61;
constexpr std::uint8_t closing_thanks_attr = 0xE0;
constexpr unsigned closing_wait_ticks = 27;

// The count text as show_count() last drew it, so the next call draws
// only the characters that differ (once per message, mostly the last
// digit). Emptied by every other drawing of this file, after which the
// count row may hold anything.
struct shown_text {
  std::array<char, 40> text{};
  std::size_t length = 0;
  std::size_t counter_length = 0;  // the counter's digits at the front
  unsigned to_you = 0;
};
shown_text count_shown;

void centred_line(int row, std::string_view text, std::uint8_t attr) {
  const int col = (screen::columns - static_cast<int>(text.size())) / 2;
  win::put_text_at(row, col < 0 ? 0 : col, text, attr);
}

}  // namespace

const std::string_view banner_notices[4] = {
    " Qwk2Kyr: part of the Kalvane Conversion System, by the DOV developers ",
    " Copyright (c) the DOV developers.  All rights reserved. ",
    " Kyr and Kalvane Response System are trademarks of their owners. ",
    " QWK is a mail packet format; its name is used here for description only. ",
};

screen_layout layout_for(int rows) {
  const int p = rows * 3 / 4;
  return {rows / 3, p - 3, p + 3};
}

bool paint_screen(bool started_by_reader) {
  count_shown.length = 0;
  const screen_layout l = layout_for(screen::rows());
  win::put_text_at(1, 2, "Kalvane Conversion System  v             ", title_attr);
  win::put_text_at(1, 31, program_version, title_attr);

  const std::uint8_t k = started_by_reader ? reader_banner_attr : banner_attr;
  win::put_text_at(l.banner - 3, 16, " Convert .QWK Mailbag to KYR-compatible MailBag ", k);
  win::put_text_at(l.banner - 2, 18, " for use with Kalvane Response System 4.12+ ", k);
  centred_line(l.banner, banner_notices[0], static_cast<std::uint8_t>(k + 1));
  centred_line(l.banner + 1, banner_notices[1], static_cast<std::uint8_t>(k + 1));
  centred_line(l.banner + 3, banner_notices[2], k);
  centred_line(l.banner + 4, banner_notices[3], k);

  return win::open(l.box_top, box_left, l.box_bottom, box_right, win::border_style::double_top, box_border_attr,
                   box_attr);
}

void show_status(std::string_view text) {
  count_shown.length = 0;
  win::put_text(status_row, 0, text, status_attr);
}

void show_field_labels() {
  count_shown.length = 0;
  win::put_text(0, 0, "Creating mailbag for:", label_attr);
  win::put_text(1, 0, "Mailbag coming from :", label_attr);
}

void show_box_text(int row, int col, std::string_view text, std::uint8_t attr) {
  count_shown.length = 0;
  win::put_text(row, col, text, attr);
}

void show_count_label() {
  count_shown.length = 0;
  win::put_text(count_row, 0, "Working on message  :", count_attr);
}

void show_count(unsigned counter, unsigned to_you) {
  // Once per message: formatted without printf, drawn where it changed.
  std::array<char, 40> text;
  char* end = std::to_chars(text.data(), text.data() + 12, counter).ptr;
  const auto counter_length = static_cast<std::size_t>(end - text.data());
  if (count_shown.length != 0 && count_shown.to_you == to_you && count_shown.counter_length == counter_length) {
    // The rest of the text is what is shown already.
    for (std::size_t i = 0; i < counter_length; ++i) {
      if (text[i] == count_shown.text[i]) continue;
      win::put_char(count_row, value_column + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), count_attr);
      count_shown.text[i] = text[i];
    }
    return;
  }
  if (to_you != 0) {
    *end++ = ' ';
    *end++ = '(';
    end = std::to_chars(end, end + 12, to_you).ptr;
    for (const char c : std::string_view(" to you)")) *end++ = c;
  }
  const auto length = static_cast<std::size_t>(end - text.data());
  for (std::size_t i = 0; i < length; ++i) {
    if (i < count_shown.length && text[i] == count_shown.text[i]) continue;
    win::put_char(count_row, value_column + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), count_attr);
  }
  count_shown.text = text;
  count_shown.length = length;
  count_shown.counter_length = counter_length;
  count_shown.to_you = to_you;
}

void show_closing_screen(bool started_by_reader, std::uint8_t screen_attribute, unsigned converted,
                         unsigned to_you) {
  count_shown.length = 0;
  if (!started_by_reader) win::blank_screen(screen_attribute);
  win::clear();
  win::recolour(closing_attr, closing_attr);
  win::set_cursor(1, 0);
  char text[64];
  std::snprintf(text, sizeof text, "%u messages converted (%u to you!).", converted, to_you);
  win::centre(1, text, closing_count_attr);
  std::snprintf(text, sizeof text, "That's it.  Thank you for using DOV %s!", program_version);
  win::centre(3, text, closing_thanks_attr);
  clock::wait_ticks(closing_wait_ticks);
  screen::set_cursor(screen::rows() - 3, 0);
  win::show_cursor();
  screen::flush();
}

}  // namespace dov::qwk
