// The source picker: a pick list of the sub-directories and the files
// matching a mask of one directory, walking into directories until a file
// is chosen. Works on full paths; the current directory never changes.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace dov::frontend {

constexpr std::string_view parent_entry_name = "<parent>";
// In the prompt's place after a directory could not be entered.
constexpr std::string_view unreadable_notice = "Cannot read that directory (Esc = Quit) ";

struct picker_entry {
  std::string name;  // as it lies on disk ("" for the parent entry)
  bool directory = false;
  bool parent = false;
  std::string shown;  // as the list shows it: code page 437, directories with '/'
};

// The entries of one directory as the picker lists them: the parent entry
// (unless `root`) and the sub-directories, then the files that match
// `mask` (one pattern, or several separated by ';') and are ordinary
// (`is_ordinary(name)`), each group in byte order, names beginning with '.'
// left out. Any number of them.
std::vector<picker_entry> picker_listing(const std::vector<files::dir_entry>& raw, std::string_view mask, bool root,
                                         const std::function<bool(const std::string&)>& is_ordinary);

// Path helpers on absolute '/' paths without a trailing '/' (except "/").
std::string join_path(const std::string& dir, const std::string& name);
std::string parent_directory(const std::string& dir);
// The directory that holds a file ("/" for a file in the root).
std::string directory_of(const std::string& file_path);
// `path` made absolute against `current_dir` and normalised.
std::string absolute_path(const std::string& path, const std::string& current_dir);
// The directory and mask as the top border shows them: as they lie on
// disk, in code page 437; longer than `room`, their end with ".." before it.
std::string picker_title(const std::string& dir, std::string_view mask, std::size_t room);

// Where the picker starts: the source text when it names an existing
// directory, else the current directory ("" when that cannot be had).
std::string picker_start(const std::string& source);

enum class picker_result { chosen, cancelled, failed, no_start_directory };

// Runs the picker in its window (rows 5 to rows-4, columns 50 to 77).
// A sub-directory that cannot be read is not entered: the picker stays
// where it was, with unreadable_notice on the status row until the next
// key. `no_start_directory` when `start_dir` is "" or cannot be read;
// `failed` when there is nothing to list or the window cannot be opened.
picker_result pick_source_file(const std::string& start_dir, std::string_view mask, int rows, std::string& chosen);

}  // namespace dov::frontend
