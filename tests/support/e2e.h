// Helpers for end-to-end tests: a scratch directory, running a built
// program in it with an environment, and reading back files and screens.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/video_file.h"

namespace dov::test {

// Path of a built program ("qwk2kyr", "dov", ...).
std::string bin(const std::string& name);
// A file of the source tree.
std::string source_path(const std::string& relative);
// ../shared/samples beside the checkout ("" when absent).
std::string shared_samples_dir();

// A fresh directory under the system's temporary directory, removed when
// the object goes (unless DOV_KEEP_SCRATCH is set).
class scratch_dir {
 public:
  scratch_dir();
  ~scratch_dir();
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct run_result {
  int status = -1;          // exit status, or 128 + signal
  std::string out;          // standard output
  std::string err;          // standard error
};

struct run_options {
  std::string cwd;
  std::vector<std::string> args;              // after argument 0
  std::map<std::string, std::string> env;     // added to (or replacing in) the environment
  std::vector<std::string> unset_env;         // removed from the environment
  std::string argv0;                          // default: the program path
  int timeout_seconds = 60;
};

// Runs `program` with standard input from /dev/null, standard output and
// error captured. DOV_TICK_MS defaults to 0 unless given.
run_result run(const std::string& program, const run_options& options);

std::optional<std::vector<std::uint8_t>> read_bytes(const std::string& path);
std::string read_text(const std::string& path);  // "" when missing
void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
void write_text(const std::string& path, const std::string& text);
bool file_exists(const std::string& path);
// Names in a directory, sorted.
std::vector<std::string> list_dir(const std::string& path);

// Entries that are not regular files, for the tests that such a target
// stays what it is. A device is a character device with the null
// device's numbers, made with mknod: false where that is not allowed.
enum class special_kind { fifo, socket, device };
bool make_special(const std::string& path, special_kind kind);
// The entry itself (not what a link names) is still of that kind.
bool is_kind(const std::string& path, special_kind kind);
const char* kind_name(special_kind kind);

// Text of a screen row from a video file (characters only).
std::string screen_row(const video_image& image, int row);
// Every row's text, each ended by a line feed.
std::string screen_text(const video_image& image);

}  // namespace dov::test
