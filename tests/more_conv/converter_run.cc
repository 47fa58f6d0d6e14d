/*
 * Runs a converter against a video file and turns what it leaves there into text; the text stays
 * empty when that file cannot be read.
 */
#include "tests/more_conv/converter_run.h"

#include "platform/video_file.h"

namespace dov::test {

screen_run run_on_screen(const std::string& program, const std::string& cwd, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env) {
  scratch_dir video;
  run_options o;
  o.cwd = cwd;
  o.args = args;
  o.env = env;
  // Set after the caller's environment is copied, so these two values win over any in `env`.
  o.env["DOV_VIDEO"] = video / "SCREEN.VID";
  o.env["DOV_ROWS"] = "25";
  screen_run r{run(bin(program), o), {}};
  if (const auto screen = read_video_file(video / "SCREEN.VID")) r.screen = screen_text(*screen);
  return r;
}

std::vector<std::string> seven_args(const std::string& source, const std::string& append, const std::string& read) {
  return {source, "1", "0", append, read, "7", "65535"};
}

}  // namespace dov::test
