// The backdrop: rows 3 to rows-2 of the screen, filled with a pattern of
// slashes and underscores.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/stream_grid.h"

namespace dov::frontend {

constexpr int backdrop_top = 3;
constexpr std::uint8_t backdrop_attr = 0x3B;

// The pattern as one stream of text for a screen of `rows` rows.
std::string backdrop_stream(int rows);
// The backdrop window's interior after the stream has been written into it.
stream_grid backdrop_grid(int rows);

// Opens the backdrop window, fills it and releases it (the pattern stays).
// False when the window cannot be opened.
bool paint_backdrop(int rows);

}  // namespace dov::frontend
