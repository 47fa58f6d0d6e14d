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

constexpr std::size_t max_picker_entries = 511;
constexpr std::string_view parent_entry_name = "<parent>";

struct picker_entry {
  std::string name;  // as it lies on disk ("" for the parent entry)
  bool directory = false;
  bool parent = false;
  std::string shown;  // as the list shows it: code page 437, directories with '/'
};

// The entries of one directory as the picker lists them: the parent entry
// (unless `root`) and the sub-directories, then the files that match
// `mask` (one pattern, or several separated by ';') and are ordinary (`is_ordinary(name)`), each group in byte order,
// names beginning with '.' left out, at most 511 in all.
std::vector<picker_entry> picker_listing(const std::vector<files::dir_entry>& raw, std::string_view mask, bool root,
                                         const std::function<bool(const std::string&)>& is_ordinary);

// Path helpers on absolute '/' paths without a trailing '/' (except "/").
std::string join_path(const std::string& dir, const std::string& name);
std::string parent_directory(const std::string& dir);
// The directory that holds a file ("/" for a file in the root).
std::string directory_of(const std::string& file_path);
// `path` made absolute against `current_dir` and normalised.
std::string absolute_path(const std::string& path, const std::string& current_dir);
// The directory and mask in capitals, as the top border shows them.
std::string picker_title(const std::string& dir, std::string_view mask);

// Where the picker starts: the source text when it names an existing
// directory, else the current directory ("" when that cannot be had).
std::string picker_start(const std::string& source);

enum class picker_result { chosen, cancelled, failed };

// Runs the picker in its window (rows 5 to rows-4, columns 50 to 77).
// `failed` when a directory cannot be read, when there is nothing to list,
// or when the window cannot be opened.
picker_result pick_source_file(const std::string& start_dir, std::string_view mask, int rows, std::string& chosen);

}  // namespace dov::frontend
