/*
 * Runs the editor's trips away from the editing window: an outside shell or command, the about
 * box, and the closing screen at exit. The shell and command trips share one frame: leave()
 * withdraws the command's handler and saves the screen, the outside program runs, restore_screen()
 * rebuilds the display, and come_back() puts back the cursor and the handler. A failure is
 * reported between those last two steps, over the restored screen. Settings in set_ carry the
 * directory and the last command from trip to trip, and console_colour_ carries the colour from
 * one console write to the next.
 */
#include "editor/excursions.h"

#include "editor/command_keys.h"
#include "editor/message_texts.h"
#include "editor/screen_mode.h"
#include "platform/files.h"
#include "platform/system_info.h"

namespace dov::kwil {
namespace {

namespace msg_excursion {
constexpr std::uint16_t failed = 0x810F;         // what, result
constexpr std::uint16_t about_title = 0x80A0;
constexpr std::uint16_t about_text = 0x80F9;     // major, minor, "", date, memory
constexpr std::uint16_t disk_window = 0x80AD;    // see disk_message
constexpr std::uint16_t command_title = 0x81BC;
constexpr std::uint16_t command_text = 0x81BD;
}  // namespace msg_excursion

constexpr long seconds_a_day = 86400;
constexpr std::uint8_t bright_white = 15;
constexpr std::uint8_t intensity_bit = 0x08;
constexpr std::uint8_t press_any_key_arrows = 0xAF;  // »

// Back to the directory the editor had, when the excursion left another.
void return_to(const std::string& directory) {
  if (!directory.empty() && files::current_directory() != directory) system_info::change_directory(directory);
}

}  // namespace

// Both times are seconds within a day, so a start later than now means midnight passed: start
// 86390 and now 5 become 86405 - 86390, "15 seconds". Only one midnight can be made up for, and
// equal times leave the opening words alone.
std::string elapsed_words(long start_seconds, long now) {
  if (start_seconds > now) now += seconds_a_day;
  std::int32_t e = static_cast<std::int32_t>(now - start_seconds);
  const std::int32_t h = e / 3600;
  e -= h * 3600;
  const std::int32_t m = e / 60;
  const std::int32_t s = e - m * 60;
  std::string out = "Elapsed time was ";
  if (h != 0) out += h == 1 ? "one hour " : std::to_string(h) + " hours ";
  // The "and" goes before the last part that is present: "one hour and 5 minutes " without
  // seconds, but "one hour 5 minutes and 3 seconds" with them.
  if (h != 0 && m != 0 && s == 0) out += "and ";
  if (m != 0) out += m == 1 ? "one minute " : std::to_string(m) + " minutes ";
  if (s != 0 && (m != 0 || h != 0)) out += "and ";
  if (s != 0) out += s == 1 ? "one second" : std::to_string(s) + " seconds";
  return out;
}

std::string shell_intro() {
  return std::string("[KWIL ") + version_major + version_minor + " Shell]\r\nType \"EXIT\" to Resume\r\n";
}

message disk_message(const std::string& directory, const disk_space& space) {
  constexpr std::uint64_t kilo = 1024, mega = 1048576, small_disk = 8'000'000;
  // The total picks the unit for both figures, so free space on a large disk is in M even when it
  // is small. Tenths are cut, not rounded: 10,000,000 bytes give 9 whole M with 562,816 left over,
  // shown as tenth 5.
  const std::uint64_t unit = space.total < small_disk ? kilo : mega;
  // Dividing the total first keeps the percentage free of a product such as free * 100, which
  // could overflow.
  const std::uint64_t hundredth = space.total / 100;
  // A file system of under 100 bytes has no hundredth to divide by.
  const std::uint64_t percent = hundredth == 0 ? 0 : space.free / hundredth;
  message m;
  m.number = msg_excursion::disk_window;
  m.args = {directory,
            static_cast<long>(space.total / unit),
            static_cast<long>((space.total % unit) * 10 / unit),
            std::string(unit == kilo ? "K" : "M"),
            static_cast<long>(space.free / unit),
            static_cast<long>((space.free % unit) * 10 / unit),
            std::string(unit == kilo ? "K" : "M"),
            static_cast<long>(percent)};
  return m;
}

// Echoes the text to the console and also draws it cell by cell, tracking row and column itself.
// The cursor is moved only once, at the end.
void excursions::console_write(std::string_view text) {
  std::uint8_t colour = console_colour_;
  // Only colours below 16, those with no background bits, lose their intensity: 15 becomes 7,
  // while 0x1F stays as it is.
  if (set_.mono_dim && colour < 16) colour = static_cast<std::uint8_t>(colour & ~intensity_bit);
  colour = lib_.adjust_colour(colour);
  console_colour_ = colour;
  lib_.console_echo(text);
  const int rows = lib_.screen_rows();
  const int columns = lib_.screen_columns();
  int row = lib_.cursor_row(), column = lib_.cursor_column();
  for (const char ch : text) {
    // A carriage return can be skipped because the line feed below already goes to column 0;
    // "\n\r" and "\r\n" therefore draw alike.
    if (ch == '\r') continue;
    if (ch == '\n') {
      column = 0;
      if (++row >= rows) {
        lib_.scroll_up(colour);
        row = rows - 1;
      }
      continue;
    }
    // Text past the right edge is dropped, not wrapped. The column still counts on, which is why
    // the final cursor position is clamped.
    if (column < columns) lib_.write_text(row, column, std::string_view(&ch, 1), colour);
    ++column;
  }
  lib_.set_cursor(row, std::min(column, columns - 1));
}

// The handler goes first, so the command is not bound while its own excursion runs. Each call
// needs a matching restore_screen() and come_back() with the same state.
excursions::saved_state excursions::leave(int command) {
  lib_.withdraw_handler(command);
  saved_state s;
  s.cursor_row = lib_.cursor_row();
  s.cursor_column = lib_.cursor_column();
  s.cursor_shown = lib_.cursor_visible();
  s.rows = lib_.screen_rows();
  lib_.pointer_aside();
  s.screen = lib_.save_area(0, 0, lib_.screen_rows() - 1, lib_.screen_columns() - 1);
  return s;
}

void excursions::restore_screen(const saved_state& s) {
  if (set_.mode_number != 0 || lib_.video_mode() != set_.startup_mode || lib_.screen_rows() != 25)
    set_up_screen_mode(lib_, set_, true);
  // The forced set-up asks for 50 or 43 rows; a screen that had more (a
  // tall terminal) gets them back, or the editing window would lose its
  // bottom rows.
  if (lib_.screen_rows() != s.rows) lib_.set_rows(s.rows);
  // The background sits in the upper four bits of a colour byte, and the border takes the bare
  // number: 0x10 becomes 1.
  lib_.set_border_colour(set_.background_bits >> 4);
  lib_.restore_area(s.screen);
  lib_.repaint();
}

// Runs after any failure box, so that the box cannot leave the cursor elsewhere, and binds the
// command again as the last step.
void excursions::come_back(const saved_state& s, int command, const routine& handler) {
  lib_.set_cursor(s.cursor_row, s.cursor_column);
  lib_.show_cursor(s.cursor_shown);
  if (set_.mouse) lib_.pointer_back();
  lib_.install_handler(command, handler);
}

void excursions::report_failure(const std::string& what, int result) {
  lib_.message_box(message{msg_excursion::failed, {}, {what, static_cast<long>(result)}});
}

void excursions::dos_shell() {
  const saved_state s = leave(command::dos_shell);
  // Noted before the shell starts, since the directory may be different when it ends.
  set_.saved_directory = files::current_directory();
  lib_.show_cursor(true);
  lib_.set_cursor(lib_.screen_rows() - 3, 1);
  const int result = lib_.run_command("", shell_intro());
  return_to(set_.saved_directory);
  restore_screen(s);
  if (result != 0) report_failure("Shell to DOS", result);
  come_back(s, command::dos_shell, shell_handler());
}

void excursions::dos_command() {
  const saved_state s = leave(command::dos_command);
  prompt_request req;
  req.title = msg_excursion::command_title;
  req.text_number = msg_excursion::command_text;
  req.width = shell_command_field;
  req.max_length = max_shell_command;
  req.text = set_.shell_command;
  bool ran = false;
  int result = 0;
  // A prompt that is not accepted leaves the stored command unchanged and runs nothing, yet the
  // screen and handler are still restored below.
  if (lib_.prompt(req) == prompt_accepted) {
    set_.shell_command = req.text;
    lib_.set_cursor(lib_.screen_rows() - 1, 1);
    if (!set_.shell_command.empty()) {
      console_write("\n\n\r");
      console_write(format_text("Executing DOS Command: \"%s\"\n\n\r", {set_.shell_command}));
    }
    lib_.show_cursor(true);
    set_.saved_directory = files::current_directory();
    // An empty command opens an interactive shell, which gets the introduction in place of the
    // "Executing" line.
    result = lib_.run_command(set_.shell_command, set_.shell_command.empty() ? shell_intro() : "");
    return_to(set_.saved_directory);
    ran = true;
    std::string press = "\n\n\r";
    press += static_cast<char>(press_any_key_arrows);
    press += static_cast<char>(press_any_key_arrows);
    press += "---> Press Any Key to Continue...";
    console_write(press);
    // Any key at all (an F-key no command is bound to too, so that the
    // key after it is not taken instead), or the release that ends a click.
    lib_.wait_any_key();
    if (multitasker_ != 0) lib_.yield_time();
  }
  restore_screen(s);
  // The result is held until the screen is back; a cancelled prompt reports nothing.
  if (ran && result != 0) report_failure(set_.shell_command.empty() ? "DOS Shell" : set_.shell_command, result);
  come_back(s, command::dos_command, command_handler());
}

void excursions::about_box() {
  lib_.withdraw_handler(command::about_box);
  const int rows = lib_.screen_rows(), columns = lib_.screen_columns();
  const screen_area covered = lib_.save_area(0, 0, rows - 1, columns - 1);
  lib_.clear_area(0, 0, rows - 1, columns - 1, lib_.colour(colour_slot::normal));
  const disk_space space = lib_.disk_space();
  // This window stays open while the about box is shown, and is closed before the covered screen
  // is put back.
  const int disk = lib_.open_message_window(lib_.message_centre_row() - 6, -1, disk_message(set_.saved_directory, space));
  // Today's figures do not fit DOS's rule of "0 from 1,000,000 bytes up": shown in K.
  const long memory_k = static_cast<long>(lib_.free_memory() / 1024);
  lib_.message_box(message{msg_excursion::about_text, {},
                           {std::string(version_major), std::string(version_minor), std::string(),
                            std::string(release_date), memory_k}},
                   msg_excursion::about_title);
  lib_.close_message_window(disk);
  lib_.restore_area(covered);
  lib_.install_handler(command::about_box, about_handler());
}

void excursions::closing_report() {
  lib_.freeze();
  lib_.reset_windows();
  // A changed row count needs the mode put right first, if it differs, and then the rows. With the
  // rows already right, only a non-zero mode number calls for setting the startup mode.
  if (lib_.screen_rows() != set_.startup_rows) {
    if (lib_.video_mode() != set_.startup_mode) lib_.set_text_mode(set_.startup_mode);
    lib_.set_rows(set_.startup_rows);
  } else if (set_.mode_number != 0) {
    lib_.set_text_mode(set_.startup_mode);
  }
  const int rows = lib_.screen_rows(), columns = lib_.screen_columns();
  lib_.clear_area(lib_.reserved_rows(), 0, rows - 1, columns - 1, lib_.colour(colour_slot::normal));
  // The picture and cursor are kept across closing the data file, so anything that step draws is
  // replaced before the farewell text.
  const screen_area copy = lib_.save_area(0, 0, rows - 1, columns - 1);
  const int row = lib_.cursor_row(), column = lib_.cursor_column();
  lib_.close_data_file();
  lib_.restore_area(copy);
  lib_.set_cursor(row, column);
  lib_.show_cursor(true);
  // Sets the starting colour for the console writes below: bright white on the configured
  // background.
  console_colour_ = static_cast<std::uint8_t>(bright_white | set_.background_bits);
  console_write("\n\n\r");
  console_write("        Thanks for Using        \n\r");
  console_write(format_text(" Kalvane Response Editor %s%s!! \n\n\r",
                            {std::string(version_major), std::string(version_minor)}));
  console_write(elapsed_words(set_.start_seconds, lib_.time_of_day()));
  if (!closing_note_.empty()) console_write("\n\r" + closing_note_);
  lib_.show_cursor(true);
  // On a terminal the shell's prompt follows on a line of its own.
  if (lib_.on_terminal()) {
    // On the bottom row there is no next line to move to, so the screen scrolls up one to make
    // room.
    if (lib_.cursor_row() + 1 >= rows) {
      lib_.scroll_up(lib_.colour(colour_slot::normal));
      lib_.set_cursor(rows - 1, 0);
    } else {
      lib_.set_cursor(lib_.cursor_row() + 1, 0);
    }
  }
  lib_.unfreeze();
}

}  // namespace dov::kwil
