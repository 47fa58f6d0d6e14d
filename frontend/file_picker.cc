/*
 * Walks from a start directory to one file. Each round of `pick_source_file` turns the raw listing
 * of the current directory into sorted entries, shows them as a pick list, and either returns the
 * path of the chosen file or moves to another directory and goes round again. `dir` tells where
 * the picker is, and `raw` must be the listing of that same directory.
 */
#include "frontend/file_picker.h"

#include <algorithm>
#include <filesystem>

#include "frontend/lists.h"
#include "frontend/text.h"

namespace dov::frontend {
namespace {

constexpr int picker_top = 5, picker_left = 50, picker_right = 77;
constexpr std::uint8_t picker_border_attr = 0x0F, picker_entry_attr = 0x0E, picker_bar_attr = 0x60;

bool sorts_before(const picker_entry& a, const picker_entry& b) {
  if (a.directory != b.directory) return a.directory;
  // The parent entry has no name and sorts as "<parent>": '<' comes after the digits and before
  // the letters, so "2dir" stands above it and "Alpha" below.
  const std::string_view an = a.parent ? parent_entry_name : std::string_view(a.name);
  const std::string_view bn = b.parent ? parent_entry_name : std::string_view(b.name);
  return an < bn;  // char_traits<char> compares as unsigned bytes
}

// A mask may name several patterns, separated by ';'.
bool matches_mask(std::string_view mask, std::string_view name) {
  for (;;) {
    const std::size_t semicolon = mask.find(';');
    // Without a ';' left, `semicolon` is npos and substr takes the rest of the mask as the last
    // pattern.
    if (files::wildcard_match(mask.substr(0, semicolon), name)) return true;
    if (semicolon == std::string_view::npos) return false;
    mask.remove_prefix(semicolon + 1);
  }
}

}  // namespace

// `is_ordinary` is called for files whose names already match the mask, which spares the check for
// the others.
std::vector<picker_entry> picker_listing(const std::vector<files::dir_entry>& raw, std::string_view mask, bool root,
                                         const std::function<bool(const std::string&)>& is_ordinary) {
  std::vector<picker_entry> out;
  if (!root) out.push_back({"", true, true, std::string(parent_entry_name) + "/"});
  for (const files::dir_entry& e : raw) {
    if (e.name.empty() || e.name[0] == '.') continue;
    if (e.directory)
      out.push_back({e.name, true, false, displayable_name(e.name) + "/"});
    else if (matches_mask(mask, e.name) && is_ordinary(e.name))
      out.push_back({e.name, false, false, displayable_name(e.name)});
  }
  std::stable_sort(out.begin(), out.end(), sorts_before);
  return out;
}

std::string join_path(const std::string& dir, const std::string& name) {
  return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string parent_directory(const std::string& dir) {
  const std::size_t slash = dir.find_last_of('/');
  // An entry directly under the root, and the root itself, have "/" as their parent; cutting at
  // slash 0 would give an empty string.
  if (slash == std::string::npos || slash == 0) return "/";
  return dir.substr(0, slash);
}

std::string directory_of(const std::string& file_path) { return parent_directory(file_path); }

std::string absolute_path(const std::string& path, const std::string& current_dir) {
  std::filesystem::path p(path);
  if (p.is_relative()) p = std::filesystem::path(current_dir) / p;
  // Resolved as text, without following links: "sub/../x/" in "/m" becomes "/m/x/". The slash left
  // at the end is then removed, except for the root, because `parent_directory` cuts at the last
  // slash and would otherwise not go up.
  std::string text = p.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string picker_title(const std::string& dir, std::string_view mask, std::size_t room) {
  constexpr std::string_view cut = "..";
  const std::string title = displayable_name(join_path(dir, std::string(mask)));
  if (title.size() <= room) return title;
  // The end tells where one is.
  if (room <= cut.size()) return std::string(cut.substr(0, room));
  // Rooms of two or less have returned above, so the unsigned subtraction cannot wrap. With room
  // 26, a 40-character title keeps its last 24 after the "..".
  return std::string(cut) + title.substr(title.size() - (room - cut.size()));
}

std::string picker_start(const std::string& source) {
  const std::string current = files::current_directory();
  if (current.empty()) return "";
  if (source.empty()) return current;
  // The directory as it lies on disk, its name found without regard to
  // case; a trailing '/' (as shells complete a directory) does not hide it.
  std::string name = source;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  const std::string on_disk = files::resolve(name);
  if (files::is_directory(on_disk)) return absolute_path(on_disk, current);
  return current;
}

picker_result pick_source_file(const std::string& start_dir, std::string_view mask, int rows, std::string& chosen) {
  std::string dir = start_dir;
  std::vector<files::dir_entry> raw;
  if (dir.empty() || !files::list_directory(dir, raw)) return picker_result::no_start_directory;
  int start = 0;            // the entry the bar starts on
  std::string notice;       // why the picker stayed where it was
  for (;;) {
    const std::vector<picker_entry> entries = picker_listing(
        raw, mask, dir == "/", [&](const std::string& name) { return files::is_ordinary_file(join_path(dir, name)); });
    // Happens in the root alone, since any other directory has at least its parent entry.
    if (entries.empty()) return picker_result::failed;
    std::vector<std::string> shown;
    for (const picker_entry& e : entries) shown.push_back(e.shown);
    // The border between the corners holds the title.
    const std::size_t title_room = picker_right - picker_left - 1;
    pick_list_spec spec = {picker_top,         picker_left,       rows - 4,        picker_right,
                           picker_border_attr, picker_entry_attr, picker_bar_attr, picker_title(dir, mask, title_room)};
    spec.start = start;
    spec.notice = notice;
    const int pick = run_pick_list(spec, shown);
    if (pick == list_cancelled) return picker_result::cancelled;
    if (pick < 0) return picker_result::failed;
    const picker_entry& e = entries[static_cast<std::size_t>(pick)];
    if (!e.directory) {
      chosen = join_path(dir, e.name);
      return picker_result::chosen;
    }
    const std::string next = e.parent ? parent_directory(dir) : join_path(dir, e.name);
    // Read into a list of its own, so that `dir` and `raw` stay a matching pair when the directory
    // cannot be read.
    std::vector<files::dir_entry> next_raw;
    if (files::list_directory(next, next_raw)) {
      dir = next;
      raw = std::move(next_raw);
      start = 0;
      notice.clear();
    } else {
      // The bar returns to the directory that could not be entered, not to the top.
      start = pick;
      notice = unreadable_notice;
    }
  }
}

}  // namespace dov::frontend
