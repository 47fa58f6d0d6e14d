// The logo window: the package's short name in large letters, painted
// 17 times in changing colours.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/stream_grid.h"

namespace dov::frontend {

constexpr int logo_rows = 7;
constexpr int logo_columns = 45;
constexpr int logo_left = 17;
constexpr std::uint8_t logo_attr = 0x3B;   // window and strokes
constexpr std::uint8_t logo_filler = 0xDB;  // the letter shapes
constexpr std::size_t logo_stream_length = 314;

// Top row of the logo window: rows/3 - 3.
int logo_top(int rows);

// The 314 characters of the logo stream (every cell but the last).
const std::string& logo_stream();

// The window's interior after one painting with colour c (0..7), starting
// from `before` (what the window showed).
stream_grid paint_logo_once(const stream_grid& before, int colour);

// Opens the logo window and paints it with the colours 7..0, 7..0, 1.
// False when the window cannot be opened.
bool open_logo(int rows);

}  // namespace dov::frontend
