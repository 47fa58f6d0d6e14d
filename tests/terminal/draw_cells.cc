// A tiny program for the screen tests. It draws a frame of text in a few
// attributes on row 10, digits on row 0 and its row count on row 1, leaves
// the cursor at row 22, then by its argument:
//   (none)  ends
//   wait    reads a key and shows it on row 12 ("K x", '-' for an extended key);
//           '!' aborts instead
//   exec    writes MARK straight to the terminal at row 3 (not in video
//           memory), then loads itself in place with "second"
//   child   runs itself as a child with "second", then writes "back" on row 6
//           ("child wait": then waits for a key)
//   pause   puts 'A' on row 7, works 60 ms without waiting, puts 'B', and
//           writes on row 7 whether B was in the DOV_VIDEO file at once
//   ticks   waits 54 clock ticks, as the error box of a converter started
//           by the mail reader does
//   second  writes "second" on row 5 and ends, without drawing the rest
//           ("second hide": hides the cursor and waits for a key first)
// "exec hide" hides the cursor too and passes "hide" on.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/video_file.h"

namespace screen = dov::screen;

namespace {

void text(int row, int col, const std::string& s, unsigned char attr) {
  for (std::size_t i = 0; i < s.size(); ++i)
    screen::put(row, col + static_cast<int>(i), static_cast<unsigned char>(s[i]), attr);
}

}  // namespace

int main(int argc, char** argv) {
  screen::init();
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "second") {
    text(5, 30, "second", 0x2F);
    if (argc > 2) {  // "hide": the cursor hidden while waiting for a key
      screen::show_cursor(false);
      dov::keyboard::read_key();
      screen::show_cursor(true);
    }
    return 0;
  }
  const char* frame = "\xC9\xCD Hello \x01 \xCD\xBB";
  const unsigned char attrs[] = {0x1E, 0x4F, 0x8C, 0x07};
  for (int i = 0; frame[i]; ++i) screen::put(10, 30 + i, static_cast<unsigned char>(frame[i]), attrs[i % 4]);
  for (int c = 0; c < 80; ++c) screen::put(0, c, static_cast<unsigned char>('0' + c % 10), 0x70);
  text(1, 0, "rows=" + std::to_string(screen::rows()), 0x07);
  screen::set_cursor(22, 0);

  if (mode == "wait") {
    const int key = dov::keyboard::read_key();
    if (key == '!') std::abort();
    text(12, 30, "K", 0x0A);
    screen::put(12, 32, static_cast<unsigned char>(key < 0 ? '-' : key), 0x0A);
  } else if (mode == "exec") {
    screen::flush();
    std::fputs("\x1b[4;31HMARK", stdout);
    std::fflush(stdout);
    std::vector<std::string> args = {"second"};
    if (argc > 2) {
      screen::show_cursor(false);  // hidden in the cells handed over too
      args.push_back(argv[2]);
    }
    dov::process::exec_in_place(dov::process::own_path(), args);
    return 1;
  } else if (mode == "pause") {
    screen::flush();
    screen::put(7, 0, 'A', 0x07);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    screen::put(7, 1, 'B', 0x07);
    const auto saved = dov::read_video_file(std::getenv("DOV_VIDEO"));
    text(7, 2, saved && saved->at(7, 1).ch == 'B' ? " shown" : " late", 0x07);
  } else if (mode == "ticks") {
    dov::clock::wait_ticks(54);
  } else if (mode == "child") {
    const dov::process::child_result r = dov::process::run_child(dov::process::own_path(), "second");
    text(6, 30, r.started && r.completion == 0 ? "back" : "failed", 0x07);
    if (argc > 2) dov::keyboard::read_key();
  }
  return 0;
}
