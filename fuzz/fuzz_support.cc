/*
 * Keeps one scratch directory per process, with scratch_path both naming it and marking that it
 * exists. enter_scratch_dir has to run first: clear_current_dir fails without it, and write_file
 * and read_file resolve relative names against the current directory.
 */
#include "fuzz/fuzz_support.h"

#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace dov::fuzz {
namespace {

std::string scratch_path;

// FTW_PHYS makes the walk report symbolic links themselves, so a link is removed and its target
// left alone.
int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
  return ::remove(path);
}

void remove_scratch() {
  if (scratch_path.empty()) return;
  if (::chdir("/") != 0) return;
  ::nftw(scratch_path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

// Level 0 is the scratch directory itself, which stays; FTW_DEPTH visits contents first, so each
// subdirectory is already empty when its turn comes.
int remove_below(const char* path, const struct stat*, int, struct FTW* ftw) {
  return ftw->level == 0 ? 0 : ::remove(path);
}

}  // namespace

const std::string& enter_scratch_dir() {
  if (!scratch_path.empty()) return scratch_path;
  // In memory where the system has a place for it: the writers flush to
  // the disk at every commit, which would otherwise bound the runs.
  const char* tmp = std::getenv("TMPDIR");
  const char* base = tmp != nullptr && *tmp != '\0' ? tmp : ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  // mkdtemp replaces the six X's in place, so templ holds the real path afterwards.
  std::string templ = std::string(base) + "/dov-fuzz-XXXXXX";
  if (::mkdtemp(templ.data()) == nullptr) fail("cannot create the scratch directory");
  scratch_path = templ;
  if (::chdir(scratch_path.c_str()) != 0) fail("cannot enter the scratch directory");
  std::atexit(remove_scratch);
  return scratch_path;
}

void clear_current_dir() {
  if (scratch_path.empty()) fail("clear_current_dir outside the scratch directory");
  ::nftw(scratch_path.c_str(), remove_below, 16, FTW_DEPTH | FTW_PHYS);
  if (::chdir(scratch_path.c_str()) != 0) fail("cannot enter the scratch directory");
}

void write_file(const std::string& name, std::string_view bytes) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (f == nullptr) fail("cannot write a scratch file");
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::string read_file(const std::string& name, bool* found) {
  std::ifstream in(name, std::ios::binary);
  if (found != nullptr) *found = static_cast<bool>(in);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// abort skips atexit handlers, so the scratch directory stays on disk after a failure.
void fail(const char* what) {
  std::fprintf(stderr, "fuzz property broken: %s\n", what);
  std::abort();
}

}  // namespace dov::fuzz
