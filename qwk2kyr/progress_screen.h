// The converter's screen: title, banner, the progress box with its status
// row, and the closing screen.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/progress_box.h"

namespace dov::qwk {

// The progress box's labels and values; the box itself, its status row
// and the title row are the converters' shared screen.
using progress::value_column;
constexpr std::uint8_t label_attr = 0x0A;
constexpr std::uint8_t board_attr = 0x0C;
constexpr std::uint8_t user_attr = 0x0F;
constexpr std::uint8_t count_attr = 0x0B;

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
// reader, the box recoloured with the counts (and, when some conferences
// found no area, how many went to area 0) and the farewell, 27 ticks,
// cursor at rows - 3 shown.
void show_closing_screen(bool started_by_reader, std::uint8_t screen_attribute, unsigned converted,
                         unsigned to_you, unsigned without_area = 0);

}  // namespace dov::qwk
