// showscreen FILE: prints a saved DOV_VIDEO screen as 80-column text, the
// code page 437 bytes as their glyphs in UTF-8; in the screen's colours
// when standard output is a terminal.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "common/program_info.h"
#include "platform/cp437.h"
#include "platform/terminal_writer.h"
#include "platform/video_file.h"

namespace {

constexpr std::string_view usage_text =
R"(Usage: showscreen FILE
       showscreen --help | --version

Prints a screen saved by a DOV program (the file DOV_VIDEO names) as 80
columns of text, the code page 437 characters as their UTF-8 glyphs; in the
screen's colours when standard output is a terminal.

Environment:
  none is read. DOV_VIDEO=FILE makes the other programs write such a file
  (DOV_ROWS sets its number of rows).

Exit status: 0 printed; 1 FILE is not a screen file; 2 not one argument;
3 standard output could not be written.

See showscreen(1).
)";

}  // namespace

int main(int argc, char** argv) {
  // Comes before the count check, since a lone --help also makes argc 2 and would be opened as a
  // screen file.
  dov::answer_help_or_version(argc, argv, {"showscreen", usage_text});
  if (argc != 2) {
    std::fputs("usage: showscreen FILE\n", stderr);
    return 2;
  }
  const auto image = dov::read_video_file(argv[1]);
  if (!image) {
    std::fprintf(stderr, "showscreen: %s is not a screen file\n", argv[1]);
    return 1;
  }
  // Colour sequences go to a terminal only, so redirected or piped output stays plain UTF-8 text.
  const bool colour = ::isatty(STDOUT_FILENO) == 1;
  std::string out;
  for (int r = 0; r < image->rows; ++r) {
    // Forgotten on each row because the reset at the row's end cancels the colours; within a row a
    // sequence is written only where the attribute changes, so 80 cells of one attribute take one.
    int attr = -1;
    for (int c = 0; c < image->columns; ++c) {
      const dov::screen::cell cell = image->at(r, c);
      if (colour && cell.attr != attr) {
        out += dov::terminal::sgr_of(cell.attr);
        attr = cell.attr;
      }
      out += dov::cp437::glyph_utf8(cell.ch);
    }
    // Without it the last cell's background could spill past the row's end.
    if (colour) out += "\x1b[0m";  // SGR 0 before the line ends
    out += '\n';
  }
  // The flush is checked too: fwrite may only fill the buffer, and a full disk then shows first at
  // the flush.
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
    std::perror("showscreen: standard output");
    return 3;
  }
  return 0;
}
