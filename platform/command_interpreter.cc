// The built-in command interpreter: the DEL lines the converters hand to
// COMSPEC on DOS, carried out without a shell.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/files.h"
#include "platform/process.h"

namespace dov::process {
namespace {

constexpr int status_ok = 0;
// Returned before the search begins, so this status means that no file was deleted.
constexpr int status_bad_command = 1;
// Comes after the deletions: matching files may be gone although the command failed.
constexpr int status_output_failed = 2;
constexpr char file_not_found_text[] = "File not found\r\n";
constexpr char access_denied_text[] = "Access denied\r\n";

// The parsed line. The pattern still carries its directory part, which run_command_line splits
// off.
struct del_command {
  std::string pattern;
  std::string redirect;  // "" when the messages are not redirected
  bool append = false;
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }
// The redirection signs end a word without a blank, so "x>y" reads as x, > and y.
bool ends_word(char c) { return is_blank(c) || c == '>' || c == '<' || c == '|'; }

// Moves i past the word. At a blank, a sign or the end of the line it returns an empty view and
// leaves i alone; the view points into the caller's line.
std::string_view take_word(std::string_view line, std::size_t& i) {
  const std::size_t start = i;
  while (i < line.size() && !ends_word(line[i])) ++i;
  return line.substr(start, i - start);
}

// "DEL pattern [> file]" in any spacing ("DEL x>y", "del x > y") and with
// the redirection anywhere after the command word, as DOS allows.
std::optional<del_command> parse_del(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && is_blank(line[i])) ++i;
  // The whole word must match, so "DELETE" is refused.
  if (!equal_ignoring_case(take_word(line, i), "DEL")) return std::nullopt;
  del_command cmd;
  std::vector<std::string_view> words;
  bool redirected = false;
  while (i < line.size()) {
    const char c = line[i];
    if (is_blank(c)) {
      ++i;
    } else if (c == '>') {
      if (redirected) return std::nullopt;
      redirected = true;
      ++i;
      // ">>" is taken as one sign here; a third '>' leaves the file name empty and the line is
      // refused.
      if (i < line.size() && line[i] == '>') {
        cmd.append = true;
        ++i;
      }
      while (i < line.size() && is_blank(line[i])) ++i;
      cmd.redirect = std::string(take_word(line, i));
      if (cmd.redirect.empty()) return std::nullopt;
    } else if (c == '<' || c == '|') {
      return std::nullopt;
    } else {
      // The character is neither blank nor sign, so at least one is consumed and the loop moves
      // on.
      words.push_back(take_word(line, i));
    }
  }
  if (words.size() != 1) return std::nullopt;
  cmd.pattern = std::string(words.front());
  return cmd;
}

struct file_id {
  dev_t dev;
  ino_t ino;
};

// Device and inode identify a file whatever path leads to it, and stat follows symbolic links. A
// path that cannot be looked up has no identity.
std::optional<file_id> id_of(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return file_id{st.st_dev, st.st_ino};
}

// Two absent identities do not match; otherwise a missing path in the keep list would spare any
// file whose lookup fails.
bool same_id(const std::optional<file_id>& a, const std::optional<file_id>& b) {
  return a && b && a->dev == b->dev && a->ino == b->ino;
}

int delete_files(const std::string& dir, std::string_view pattern, const std::string& redirect, bool append,
                 const std::vector<std::string>& keep) {
  if (pattern.empty() || pattern.find('/') != std::string_view::npos ||
      pattern.find('\0') != std::string_view::npos)
    return status_bad_command;

  // As on DOS the output file exists before the search runs; unlike DOS it
  // is kept out of the search, so the messages it holds survive.
  std::FILE* out = nullptr;
  std::vector<std::optional<file_id>> spared;
  if (!redirect.empty()) {
    out = append ? files::open_append(redirect, files::name_case::package)
                 : files::create(redirect, files::name_case::package);
    if (out == nullptr) return status_bad_command;
    struct stat out_stat{};
    // Asks the open stream, not the name, since the file may be stored in another letter case than
    // the one given.
    if (::fstat(::fileno(out), &out_stat) == 0) spared.push_back(file_id{out_stat.st_dev, out_stat.st_ino});
  }
  // Identities are collected before anything is deleted.
  for (const std::string& path : keep) spared.push_back(id_of(path));

  std::string prefix = dir;
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  bool deleted_any = false;
  bool denied = false;
  for (const std::string& path : files::find_files(prefix + std::string(pattern))) {
    const std::optional<file_id> id = id_of(path);
    if (std::any_of(spared.begin(), spared.end(), [&](const std::optional<file_id>& s) { return same_id(s, id); }))
      continue;
    // A failed removal does not stop the others; it is reported once after the loop and leaves the
    // status at 0.
    if (files::remove(path)) {
      deleted_any = true;
    } else {
      denied = true;
    }
  }

  bool written = true;
  if (out != nullptr) {
    if (denied) written = std::fputs(access_denied_text, out) >= 0;
    // The file stays empty when something was deleted and nothing was denied.
    if (!deleted_any && !denied) written = std::fputs(file_not_found_text, out) >= 0 && written;
    // Closing comes first in the expression so that it happens even after a failed write. Buffered
    // text may reach the disk only now, so a full disk can show up here.
    written = std::fclose(out) == 0 && written;
  }
  return written ? status_ok : status_output_failed;
}

}  // namespace

// Directory and redirect arrive as separate strings, so neither the length limit nor the word
// splitting of a command line applies to them.
int delete_matching(const std::string& dir, std::string_view pattern, const std::string& redirect,
                    const std::vector<std::string>& keep) {
  return delete_files(dir, pattern, redirect, false, keep);
}

int run_command_line(const std::string& line) {
  // An overlong line is refused whole; cutting it could change the pattern or the output file.
  if (line.size() > max_command_line) return status_bad_command;
  const std::optional<del_command> cmd = parse_del(line);
  if (!cmd) return status_bad_command;
  const std::string dir = files::directory_part(cmd->pattern);
  return delete_files(dir, std::string_view(cmd->pattern).substr(dir.size()), cmd->redirect, cmd->append, {});
}

}  // namespace dov::process
