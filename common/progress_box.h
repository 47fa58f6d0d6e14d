// The converters' shared screen: the title row, the progress box with its
// status row, and the closing box. The banner and the labels and values in
// the box belong to each converter.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace dov::progress {

// The box: screen columns 14 to 64, rows 3*rows/4 - 3 to 3*rows/4 + 3;
// interior 5 rows of 49 columns. Labels at interior column 0, values at 22.
constexpr int box_left = 14;
constexpr int box_right = 64;
constexpr int label_column = 0;
constexpr int value_column = 22;
constexpr int status_row = 3;  // interior row
constexpr std::uint8_t box_border_attr = 0x0B;
constexpr std::uint8_t box_attr = 0x0F;
constexpr std::uint8_t status_attr = 0x0E;

constexpr int box_top(int rows) { return rows * 3 / 4 - 3; }
constexpr int box_bottom(int rows) { return rows * 3 / 4 + 3; }

// Row 1: the package title at column 2 (with blanks to column 42) and the
// version at column 31, both in 0x31.
void paint_title_row();

// A converter's banner, placed from b = rows / 3: the title on row b - 3
// and the subtitle on row b - 2 in k (0x1E when started by the reader,
// 0x30 otherwise), the first two notices on rows b and b + 1 in k + 1, the
// other two on rows b + 3 and b + 4 in k; each line centred on the 80
// columns. Every text carries one blank at each end.
struct banner_lines {
  std::string_view title;
  std::string_view subtitle;
  std::array<std::string_view, 4> notices;
};
void paint_banner(bool started_by_reader, const banner_lines& lines);

// The title row, the banner and the empty progress box; fatal error 4
// (empty detail) when the box cannot be opened.
void open_screen(bool started_by_reader, const banner_lines& lines);

// The subtitle every converter's banner carries, and the notices that
// follow a converter's own first one.
constexpr std::string_view reader_subtitle = " for use with Kalvane Response System 4.12+ ";
constexpr std::string_view copyright_notice = " Copyright (c) the DOV developers.  All rights reserved. ";
constexpr std::string_view trademark_notice = " Kyr and Kalvane Response System are trademarks of their owners. ";

// The colours of the box's labels and values.
constexpr std::uint8_t label_attr = 0x0A;  // a label at column 0
constexpr std::uint8_t name_attr = 0x0F;   // a file or user name
constexpr std::uint8_t board_attr = 0x0C;  // a second value
constexpr std::uint8_t count_attr = 0x0B;  // the count row and its label

// A label at interior column 0 and its value at column 22, the value
// padded with blanks to the box edge so that it covers a longer one.
void show_field(int row, std::string_view label, std::string_view value, std::uint8_t value_attr,
                std::uint8_t label_attribute = label_attr);

// Opens the empty progress box on a screen of screen::rows() rows. False
// when it cannot be opened.
bool open_box();

// The status row's text (each carries blanks that cover a longer one).
void show_status(std::string_view text);

// The closing box: the screen blanked to `screen_attribute` unless started
// by the reader, the box cleared and recoloured to 0x60, `count_text`
// centred on box row 1 in 0x61, `note` (when not empty) on row 2 in the
// same colour, the blinking farewell on row 3 in 0xE0, a pause of 27
// ticks, then the cursor shown at row rows - 3, column 0. Returns; the
// caller ends the program.
void show_closing(bool started_by_reader, std::uint8_t screen_attribute, std::string_view count_text,
                  std::string_view note = {});

}  // namespace dov::progress
