/*
 * Paints the title box on a freshly blanked screen and formats the date at its right edge. Today's
 * date comes from the clock, becomes text, and is then placed by the length of that text.
 */
#include "frontend/title_box.h"

#include <array>
#include <cstdint>

#include "common/window.h"
#include "platform/clock.h"
#include "platform/screen.h"

namespace dov::frontend {
namespace {

constexpr std::uint8_t title_attr = 0x31;
constexpr const char* title_text = "Kalvane Conversion System  v ";
constexpr int title_column = 2, version_column = 31, date_end_column = 78;

constexpr std::array<const char*, 12> month_names = {"January", "February", "March",     "April",
                                                     "May",     "June",     "July",      "August",
                                                     "September", "October", "November", "December"};

}  // namespace

std::string date_text(int year, int month, int day) {
  // A month outside 1 to 12 gives an empty name instead of an index outside the table.
  const char* name = month >= 1 && month <= 12 ? month_names[static_cast<std::size_t>(month - 1)] : "";
  std::string year_text = std::to_string(year);
  // Year 91 becomes "0091".
  if (year_text.size() < 4) year_text.insert(0, 4 - year_text.size(), '0');
  return std::string(name) + " " + std::to_string(static_cast<unsigned>(day)) + ", " + year_text;
}

// "December 20, 1991" has 17 characters, so it starts in column 78 - 17 = 61.
int date_column(const std::string& date) { return date_end_column - static_cast<int>(date.size()); }

void paint_title_box() {
  // Blanking comes first; done later it would wipe the box.
  win::blank_screen(title_attr);
  if (win::open(0, 0, 2, screen::columns - 1, win::border_style::single, title_attr, title_attr)) win::release();
  win::put_text_at(1, title_column, title_text, title_attr);
  win::put_text_at(1, version_column, version_text, title_attr);
  const clock::date today = clock::today();
  const std::string date = date_text(today.year, today.month, today.day);
  win::put_text_at(1, date_column(date), date, title_attr);
}

}  // namespace dov::frontend
