// Kyr2Rep's screen: the banner, the progress box's labels and values, and
// the closing count; the rest is the converters' shared screen.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/progress_box.h"
#include "kyr2rep/run_settings.h"

namespace dov::kyr2rep {

// Progress box rows (interior) and the columns of labels and values.
constexpr int box_row_user = 0;
constexpr int box_row_board = 1;
constexpr int box_row_board_text = 2;
constexpr int box_row_message = 4;
constexpr int box_label_column = progress::label_column;
constexpr int box_value_column = progress::value_column;

constexpr std::uint8_t label_attr = 0x0A;
constexpr std::uint8_t user_attr = 0x0F;
constexpr std::uint8_t board_attr = 0x0C;
constexpr std::uint8_t message_attr = 0x0B;

// Title row, banner rows and the progress box over whatever the screen
// shows.
void paint_screen(const run_settings& s);

using progress::show_status;
// Box row 0 and the user name, and the user name alone once converted.
void show_user(std::string_view name);
// Box row 1 with the board identifier, row 2 with the board text or the
// sender's node.
void show_board(const run_settings& s);
// Box row 4: the label, then the number of the reply being packed.
void show_message_label();
void show_message_number(unsigned number);

// The closing box with the count, the pause and the cursor at row rows-3.
// Returns; the caller ends the program.
void show_closing(const run_settings& s, unsigned reply_count, bool reopened);

}  // namespace dov::kyr2rep
