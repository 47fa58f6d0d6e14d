#include "tests/damage/damage_support.h"

#include <filesystem>

namespace dov::test {

dir_snapshot snapshot(const std::string& dir) {
  dir_snapshot files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = read_text(entry.path().string());
  }
  return files;
}

std::string differences(const dir_snapshot& before, const dir_snapshot& after) {
  std::string out;
  for (const auto& [name, bytes] : before) {
    const auto it = after.find(name);
    if (it == after.end()) out += " -" + name;
    else if (it->second != bytes) out += " ~" + name;
  }
  for (const auto& [name, bytes] : after)
    if (!before.count(name)) out += " +" + name;
  return out;
}

run_result run_converter(const std::string& program, const std::string& cwd, const std::vector<std::string>& args) {
  scratch_dir video_dir;
  run_options o;
  o.cwd = cwd;
  o.args = args;
  o.env["DOV_VIDEO"] = video_dir / "screen.vid";
  o.env["DOV_ROWS"] = "25";
  return run(bin(program), o);
}

std::vector<std::string> converter_args(const std::string& source, const std::string& append) {
  return {source, "1", "0", append, "0", "7", "65535"};
}

}  // namespace dov::test
