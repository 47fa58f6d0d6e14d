// The built-in command interpreter's DEL over any command line, run in a
// scratch directory that holds a fixed set of entries. Lines holding '/'
// are not run: they would reach outside the scratch directory, and the
// parser sees nothing in them that other lines do not exercise.
//
// Properties: a refused line deletes nothing; directories, what lies in
// them and dot-files are never deleted; whatever is deleted matches the
// pattern's wildcard test.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {

const char* const plain_files[] = {"A.NDX", "b.pnt", "Keep.Txt", "NO.NDX", "MESSAGES.DAT", "x"};
const char inner_file[] = "SUB/INNER.NDX";

bool exists(const char* path) {
  struct stat st{};
  return ::stat(path, &st) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  if (line.find('/') != std::string::npos || line.find('\0') != std::string::npos) return 0;
  dov::fuzz::enter_scratch_dir();
  dov::fuzz::clear_current_dir();
  for (const char* name : plain_files) dov::fuzz::write_file(name, name);
  dov::fuzz::write_file(".hidden", "h");
  ::mkdir("SUB", 0700);
  dov::fuzz::write_file(inner_file, "inner");

  const int status = dov::process::run_command_line(line);

  dov::fuzz::check(exists("SUB") && exists(inner_file), "a directory or its contents deleted");
  // (A redirect to its name replaces it under other case: by request.)
  dov::fuzz::check(dov::files::exists(".hidden"), "a dot-file deleted");
  for (const char* name : plain_files) {
    if (dov::files::exists(name)) continue;  // a redirect may replace it under other case
    dov::fuzz::check(status == 0, "a refused line deleted a file");
    // The deleted file must match some word of the line as a pattern.
    bool matched = false;
    std::size_t at = 0;
    while (at <= line.size() && !matched) {
      std::size_t end = line.find_first_of(" \t<>|", at);
      if (end == std::string::npos) end = line.size();
      matched = dov::files::wildcard_match(std::string_view(line).substr(at, end - at), name);
      at = end + 1;
    }
    dov::fuzz::check(matched, "a file deleted that the pattern does not name");
  }
  return 0;
}
