// The title box: rows 0 to 2, the package's name, version and today's date.
#pragma once

#include <string>

#include "common/version.h"

namespace dov::frontend {

// "%s %u, %s": month name, day, comma, four-digit year ("December 20, 1991").
std::string date_text(int year, int month, int day);
// Column where a date text starts so that it ends in column 77.
int date_column(const std::string& date);

// Blanks the screen to the title colour and draws the box.
void paint_title_box();

}  // namespace dov::frontend
