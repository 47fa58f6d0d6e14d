#include "qwk2kyr/progress_screen.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <string>

#include "common/window.h"
#include "platform/screen.h"

namespace dov::qwk {
namespace {

constexpr int count_row = 4;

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

}  // namespace

const std::string_view banner_notices[4] = {
    " Qwk2Kyr: part of the Kalvane Conversion System, by the DOV developers ",
    " Copyright (c) the DOV developers.  All rights reserved. ",
    " Kyr and Kalvane Response System are trademarks of their owners. ",
    " QWK is a mail packet format; its name is used here for description only. ",
};

bool paint_screen(bool started_by_reader) {
  count_shown.length = 0;
  progress::paint_title_row();
  // Both title lines sit centred: columns 16 and 18.
  progress::paint_banner(started_by_reader,
                         {" Convert .QWK Mailbag to KYR-compatible MailBag ",
                          progress::reader_subtitle,
                          {banner_notices[0], banner_notices[1], banner_notices[2], banner_notices[3]}});

  return progress::open_box();
}

void show_status(std::string_view text) {
  count_shown.length = 0;
  progress::show_status(text);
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
                         unsigned to_you, unsigned without_area) {
  count_shown.length = 0;
  char text[64];
  std::snprintf(text, sizeof text, "%u messages converted (%u to you!).", converted, to_you);
  char note[64] = "";
  if (without_area != 0)
    std::snprintf(note, sizeof note, "%u conference%s without an area: in area 0.", without_area,
                  without_area == 1 ? "" : "s");
  progress::show_closing(started_by_reader, screen_attribute, text, note);
}

}  // namespace dov::qwk
