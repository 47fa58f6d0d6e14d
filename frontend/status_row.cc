/*
 * Lays out the screen's last row as texts with columns, then writes them in status_attr. Building
 * the fields is kept apart from drawing them, so the layout can be checked without a screen.
 * Drawing does not clear the row first: a shorter text leaves the end of a longer one standing.
 */
#include "frontend/status_row.h"

#include <array>
#include <string_view>

#include "common/window.h"
#include "frontend/text.h"
#include "platform/screen.h"

namespace dov::frontend {
namespace {

constexpr char vertical_line = '\xB3';
// Indexed by sort_order; the empty first entry keeps 1 at "Date".
constexpr std::array<std::string_view, 5> sort_labels = {"", "Date", "Name", "Subj", "Area"};

int last_row() { return screen::rows() - 1; }

}  // namespace

std::string status_template() {
  return std::string(8, ' ') + vertical_line + std::string(24, ' ') + vertical_line + std::string(46, ' ');
}

std::vector<placed_text> status_fields(const settings& s) {
  std::vector<placed_text> fields = {{10, "Node"}, {14, std::string(1, shown_node(s.node))}};
  if (s.append == 1) fields.push_back({16, "Append"});
  if (s.read == 1)
    fields.push_back({23, "Read"});
  else if (s.conversion == 9)
    fields.push_back({23, "UnRead"});
  // "UnRead" fills columns 23 to 28 and the label starts at 28, but the two never meet: one needs
  // conversion 9, the other 0 or 6.
  if ((s.conversion == 0 || s.conversion == 6) && s.sort_order > 0 &&
      s.sort_order < static_cast<int>(sort_labels.size()))
    fields.push_back({28, std::string(sort_labels[static_cast<std::size_t>(s.sort_order)])});
  return fields;
}

std::vector<placed_text> status_launch_fields(const std::string& converter, const std::string& source) {
  // The name is converted before the cut, so the 44 counts displayed characters.
  return {{0, converter}, {status_prompt_column, displayable_name(source).substr(0, status_source_width)}};
}

void show_status_template() { win::put_text_at(last_row(), 0, status_template(), status_attr); }

void show_status(const std::vector<placed_text>& fields) {
  for (const placed_text& f : fields) win::put_text_at(last_row(), f.column, f.text, status_attr);
}

void show_prompt(const std::string& prompt) {
  win::put_text_at(last_row(), status_prompt_column, prompt, status_attr);
}

std::string shown_prompt() {
  std::string text;
  for (int c = 0; c < status_prompt_width; ++c)
    text += static_cast<char>(screen::get(last_row(), status_prompt_column + c).ch);
  return text;
}

void clear_prompt() { show_prompt(std::string(status_prompt_width, ' ')); }

}  // namespace dov::frontend
