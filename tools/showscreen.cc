// showscreen FILE: prints a saved DOV_VIDEO screen as 80-column text.
#include <cstdio>

#include "platform/video_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: showscreen FILE\n", stderr);
    return 2;
  }
  const auto image = dov::read_video_file(argv[1]);
  if (!image) {
    std::fprintf(stderr, "showscreen: %s is not a screen file\n", argv[1]);
    return 1;
  }
  for (int r = 0; r < image->rows; ++r) std::printf("%s\n", image->row_text(r).c_str());
  return 0;
}
