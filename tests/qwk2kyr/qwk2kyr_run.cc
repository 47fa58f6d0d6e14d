/*
 * Starts the built converter with its screen sent to a video file in a scratch directory, then
 * returns the exit result together with the decoded screen. The other functions serve the tests
 * around that run: they write a small packet beforehand, put the arguments in order, and cut text
 * out of the screen afterwards.
 */
#include "tests/qwk2kyr/qwk2kyr_run.h"

namespace dov::test {

qwk_run run_qwk2kyr(const std::string& cwd, const std::vector<std::string>& args, int rows,
                    const std::vector<std::uint8_t>& start_screen) {
  scratch_dir video_dir;
  const std::string video = video_dir / "screen.vid";
  if (!start_screen.empty()) write_bytes(video, start_screen);
  run_options o;
  o.cwd = cwd;
  o.args = args;
  o.env["DOV_VIDEO"] = video;
  o.env["DOV_ROWS"] = std::to_string(rows);
  qwk_run r;
  r.result = run(bin("qwk2kyr"), o);
  if (auto img = read_video_file(video)) {
    r.screen = *img;
    r.has_screen = true;
  }
  return r;
}

std::vector<std::string> qwk_args(const std::string& source, const std::string& node, const std::string& append,
                                  const std::string& read, const std::string& attr, const std::string& limit) {
  return {source, node, "0", append, read, attr, limit};
}

std::string box_text(const video_image& s, int box_row) {
  // The box's top border lies at three quarters of the height less 3: row 15 of 25 (75 / 4 = 18)
  // and row 34 of 50 (150 / 4 = 37). Interior row 0 is the line below it.
  const int top = s.rows * 3 / 4 - 3;
  return row_from(s, top + 1 + box_row, 15, 49);
}

std::string row_from(const video_image& s, int row, int col, int length) {
  std::string out;
  for (int c = col; c < col + length && c < s.columns; ++c) out.push_back(static_cast<char>(s.at(row, c).ch));
  return out;
}

void write_minimal_packet(const std::string& dir) {
  write_text(dir + "/CONTROL.DAT",
             "My Board\r\nSpringfield\r\n555-1212\r\nJohn Sysop, Sysop\r\n1234,MYBBS\r\n"
             "01-01-1991,00:00:00\r\nJane Doe\r\n\r\n0\r\n0\r\n0\r\n0\r\nMain\r\n\r\n\r\n\r\n");
  write_bytes(dir + "/MESSAGES.DAT", std::vector<std::uint8_t>(128, ' '));
}

}  // namespace dov::test
