// The converter's screen: title, banner, the progress box with its status
// row, and the closing screen.
#pragma once

#include <cstdint>
#include <string_view>

namespace dov::qwk {

// Attributes of the progress box.
constexpr std::uint8_t box_border_attr = 0x0B;
constexpr std::uint8_t box_attr = 0x0F;
constexpr std::uint8_t label_attr = 0x0A;
constexpr std::uint8_t board_attr = 0x0C;
constexpr std::uint8_t user_attr = 0x0F;
constexpr std::uint8_t status_attr = 0x0E;
constexpr std::uint8_t count_attr = 0x0B;
constexpr int value_column = 22;
constexpr int status_row = 3;

// Rows of the banner and the box for a screen of `rows` rows.
struct screen_layout {
  int banner;    // rows / 3
  int box_top;   // rows * 3 / 4 - 3
  int box_bottom;
};
screen_layout layout_for(int rows);

// The four notice lines of the banner (each with one blank at each end).
extern const std::string_view banner_notices[4];

// Paints the title row and the banner (0x1E based when started by the
// reader, 0x30 otherwise) and opens the empty progress box. False when
// the box cannot be opened.
bool paint_screen(bool started_by_reader);

// Box texts at interior positions.
void show_status(std::string_view text);
void show_field_labels();
void show_box_text(int row, int col, std::string_view text, std::uint8_t attr);
// "%u" while to_you is 0, else "%u (%u to you)", at box row 4, column 22.
void show_count(unsigned counter, unsigned to_you);
void show_count_label();

// The closing screen: blank to `screen_attribute` unless started by the
// reader, the box recoloured with the counts and the farewell, 27 ticks,
// cursor at rows - 3 shown.
void show_closing_screen(bool started_by_reader, std::uint8_t screen_attribute, unsigned converted,
                         unsigned to_you);

}  // namespace dov::qwk
