/*
 * Asks for the conversion first, then for the source and for whichever of the node, sort, append
 * and read questions the conversion's row in `conversions` turns on. `run_dialogs` leads the chain
 * and stores each answer in the settings as soon as it is given. Esc at any step ends the chain
 * with no_conversion and leaves the answers given so far in place. Failures of a list or of the
 * picker end the program through `fatal_error`.
 */
#include "frontend/dialogs.h"

#include <array>
#include <string>
#include <vector>

#include "common/fatal_error.h"
#include "common/progress_box.h"
#include "common/window.h"
#include "frontend/conversions.h"
#include "frontend/file_picker.h"
#include "frontend/launch.h"
#include "frontend/lists.h"
#include "frontend/session.h"
#include "frontend/status_row.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace dov::frontend {
namespace {

// The fewest terminal rows the dialogs are drawn on.
constexpr int least_rows = 20;

// All six prompts are padded to 40 characters, so that one drawn over another covers it whole.
constexpr const char* prompt_conversion = "Select Conversion Type (Esc = Quit)     ";
constexpr const char* prompt_source = "Select Source File/Dir (Esc = Quit)     ";
constexpr const char* prompt_node = "Select Node/Line Number (Esc = Quit)    ";
constexpr const char* prompt_sort = "Sort The Messages ? (Esc = Quit)        ";
constexpr const char* prompt_append = "Append To Existing File? (Esc = Quit)   ";
constexpr const char* prompt_read = "Mark all messages Read? (Esc = Quit)    ";

constexpr const char* help_first = "Use your cursor keys to select your choice";
constexpr const char* help_second = "and press the Enter key";

// The position in this array is the value stored as `sort_order`, and the digit in brackets is the
// key of the item, so the texts cannot be reordered alone.
constexpr std::array<const char*, 5> sort_items = {
    "  [0]   Don't sort the messages              ", "  [1]   Sort messages on date and time       ",
    "  [2]   Sort messages on name of the writer  ", "  [3]   Sort messages on subject             ",
    "  [4]   Sort messages on echomail area       "};
// The index of the choice is the stored answer, here and for `read_choices`: 0 for no, 1 for yes.
const std::vector<std::string> append_choices = {" Don't Append ", "    Append    "};
const std::vector<std::string> read_choices = {" No Messages Read  ", " All Messages Read "};

constexpr std::uint8_t menu_border_attr = 0x0F, menu_row_attr = 0x0B, menu_bar_attr = 0x30;
constexpr std::uint8_t menu_dim_attr = 0x08;  // dark grey: the converter is missing
constexpr int menu_left = 17, menu_right = 61;
// The question box stands where the converters' progress box will.
using progress::box_left;
using progress::box_right;
constexpr std::uint8_t box_border_attr = 0x0F, box_attr = 0x0A, node_attr = 0x20;
constexpr std::uint8_t sort_border_attr = 0x0C, sort_bar_attr = 0x40;
constexpr std::uint8_t append_border_attr = 0x0D, append_choice_attr = 0x50;
constexpr std::uint8_t read_border_attr = 0x09, read_choice_attr = 0x10;
constexpr std::uint8_t recoloured_attr = 0x0F;

// A list that failed for any reason but Esc ends the program.
int checked(int pick) {
  if (pick == list_failed) fatal_error(error::no_memory, "");
  return pick;
}

// Keeps the order of `node_alphabet`, so that the picked index can be turned back into the
// character.
std::vector<std::string> node_labels() {
  std::vector<std::string> labels;
  for (char c : node_alphabet) labels.push_back(std::string(" ") + c + " ");
  return labels;
}

// Writes into the current window, so the question box has to be open. The columns centre the texts
// in its 49 columns: (49 - 42) / 2 is 3 and (49 - 23) / 2 is 13, both rounded down.
void help_lines(std::uint8_t attr) {
  win::put_text(0, 3, help_first, attr);
  win::put_text(1, 13, help_second, attr);
}

// The question box: interior rows top+1.., columns 15..63.
struct question_box {
  int top;
  // `run_choice` is given screen coordinates, `win::put_text` interior ones, and these two convert
  // between them. Interior row 3 is screen row top + 4, and interior column 26 is screen column
  // 41.
  int screen_row(int row) const { return top + 1 + row; }
  static int screen_col(int col) { return box_left + 1 + col; }
};

int choose_conversion(int rows) {
  show_prompt(prompt_conversion);
  std::vector<std::string> entries;
  for (const conversion& c : conversions) entries.emplace_back(c.menu_row);
  pick_list_spec spec = {rows / 2 + 2, menu_left, rows - 4, menu_right, menu_border_attr, menu_row_attr,
                         menu_bar_attr, ""};
  // A conversion whose converter is not there is shown dimmed; choosing
  // it still ends with code 20, naming the file looked for.
  for (int n = 0; n < conversion_count; ++n) spec.dimmed.push_back(!converter_present(n));
  spec.dim_attr = menu_dim_attr;
  return checked(run_pick_list(spec, entries));
}

// False on Esc.
bool choose_source(settings& s, const conversion& c, int rows) {
  show_prompt(prompt_source);
  std::string chosen;
  switch (pick_source_file(picker_start(s.source), c.picker_mask, rows, chosen)) {
    case picker_result::cancelled: return false;
    // This case and the next have no break and rely on `fatal_error` not coming back.
    case picker_result::failed: fatal_error(error::no_memory, "");
    case picker_result::no_start_directory: fatal_error(error::no_directory, "");
    case picker_result::chosen: break;
  }
  // For "/reply/01.MSG", a conversion that keeps the directory gets "/reply". The length is tested
  // on this result, before `s.source` is touched.
  std::string source = c.keeps_directory ? directory_of(chosen) : chosen;
  if (source.size() > max_source_length) fatal_error(error::name_too_long, "");
  s.source = std::move(source);
  return true;
}

}  // namespace

int run_dialogs(settings& s, int rows) {
  if (!screen::has_output()) stop_without_screen();
  // The dialogs wait for answers: Ctrl-Z may set them aside, and they are
  // not drawn blind on a terminal too small for them (Esc there quits).
  keyboard::suspend_on_ctrl_z();
  keyboard::need_room("Dov", least_rows, screen::columns, [&s] { quit(s); });
  const int number = choose_conversion(rows);
  // Esc gives no index, so it has to be sorted out before `number` selects a converter and a table
  // row.
  if (number == list_cancelled) return no_conversion;
  // No questions for a converter that is not there.
  require_converter(number);
  const conversion& c = conversions[static_cast<std::size_t>(number)];

  if (!c.picker_mask.empty() && !choose_source(s, c, rows)) return no_conversion;

  const question_box box{progress::box_top(rows)};
  if (!win::open(box.top, box_left, progress::box_bottom(rows), box_right, win::border_style::double_top, box_border_attr, box_attr))
    fatal_error(error::no_memory, "");

  // A question that is not asked leaves its field of `s` as the caller set it.
  if (c.asks_node) {
    show_prompt(prompt_node);
    help_lines(box_attr);
    win::put_text(3, 20, "Node", box_attr);
    const int pick = checked(run_choice(box.screen_row(3), question_box::screen_col(26), node_labels(), node_attr));
    if (pick == list_cancelled) return no_conversion;
    s.node = node_alphabet[static_cast<std::size_t>(pick)];
  }
  if (c.asks_sort) {
    win::recolour(sort_border_attr, recoloured_attr);
    std::vector<menu_item> items;
    // The items are 45 characters wide from column 2 on, so the five rows cover the help lines and
    // the node question without a clear.
    for (int i = 0; i < static_cast<int>(sort_items.size()); ++i)
      items.push_back({i, 2, sort_items[static_cast<std::size_t>(i)], static_cast<char>('0' + i)});
    show_prompt(prompt_sort);
    const int pick = checked(run_menu(items, sort_border_attr, sort_border_attr, sort_bar_attr));
    if (pick == list_cancelled) return no_conversion;
    s.sort_order = pick;
  }
  if (c.asks_append) {
    show_prompt(prompt_append);
    win::recolour(append_border_attr, recoloured_attr);
    // The rows of the sort menu may still be in the box; they have to go before the help lines are
    // drawn again.
    win::clear();
    help_lines(append_border_attr);
    const int pick =
        checked(run_choice(box.screen_row(3), question_box::screen_col(17), append_choices, append_choice_attr));
    if (pick == list_cancelled) return no_conversion;
    s.append = pick;
  }
  // No help lines are drawn here: each conversion that asks this has asked for the node or for
  // appending before, and the help lines of that question are still in the box.
  if (c.asks_read) {
    show_prompt(prompt_read);
    win::recolour(read_border_attr, recoloured_attr);
    const int pick =
        checked(run_choice(box.screen_row(3), question_box::screen_col(15), read_choices, read_choice_attr));
    if (pick == list_cancelled) return no_conversion;
    s.read = pick;
  }
  win::close();
  clear_prompt();
  return number;
}

}  // namespace dov::frontend
