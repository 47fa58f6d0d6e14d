// The mailbag the reader has open: its index (with the read marks the
// user changes), the heads of the letters, the areas, the board and the
// user, and where each area's letters are.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/mailbag_reader.h"
#include "platform/file_bytes.h"

namespace dov::kyr {

constexpr int area_count = 256;

// The whole bytes of an ordinary file, at most `limit`; empty when it
// cannot be read.
inline std::optional<std::string> read_file(const std::string& path, std::size_t limit = SIZE_MAX) {
  return files::read_whole_file(path, limit);
}

// The mailbag's files for a node ("Mail1Idx.Kyr" ...).
inline std::string node_file(const char* pattern, char node) { return mailbag::node_name(pattern, node); }
using mailbag::index_pattern;
using mailbag::mailbag_pattern;
using mailbag::summary_pattern;
constexpr const char* areas_pattern = "Areas%c.Kyr";
constexpr const char* user_pattern = "User%c.Kyr";

// The nodes that have an index in the current directory, in node order.
std::vector<char> nodes_present();

struct area_counts {
  int letters = 0, unread = 0, to_you = 0, replies = 0;
};

class mailbag {
 public:
  // Reads the index, the areas, the user and the board of `node` in the
  // current directory. False, with `problem` naming the file, when the
  // index or the mailbag file cannot be read.
  bool open(char node, std::string& problem);

  char node() const { return node_; }
  std::size_t size() const { return index_.size(); }
  const formats::index_entry& entry(std::size_t i) const { return index_[i]; }
  bool is_read(std::size_t i) const { return index_[i].flags & formats::index_layout::already_read; }
  bool to_you(std::size_t i) const { return index_[i].flags & formats::index_layout::to_user; }
  // The read mark in memory; save_marks() writes it.
  void set_read(std::size_t i, bool read);
  bool marks_changed() const { return dirty_; }
  // Writes the index with the marks through a unit of work (its old bytes
  // stay until the new ones are whole on the disk); only the read bits
  // differ from the file as read. False when it cannot be written.
  bool save_marks();

  const std::string& area_name(int area) const;
  const std::string& board_id() const { return board_.board_id; }
  const std::string& board_name() const { return board_.board_name; }
  const std::string& user_name() const { return user_; }
  // The mailbag file's header names neither maker.
  bool header_damaged() const { return header_damaged_; }
  // Pkt2Kyr made it: its replies go out through Kyr2Pkt.
  bool from_fidonet() const { return !header_damaged_ && board_.maker == formats::bag_maker::pkt2kyr; }

  // Letter numbers (index positions) of an area, in mailbag order.
  const std::vector<std::size_t>& letters_of(int area) const { return by_area_[static_cast<std::size_t>(area)]; }
  area_counts counts(int area) const;

  // The head of a letter, read once and kept.
  const formats::entry_head& head(std::size_t i);
  formats::entry_text text(std::size_t i) const { return file_.read_entry(i); }
  // The letter's bytes as they lie in the mailbag (its head included).
  std::string bytes(std::size_t i) const { return file_.entry_bytes(i, formats::mailbag_file::entry_limit); }
  // The index position of the letter with message number `number` in
  // `area`, when there is one.
  std::optional<std::size_t> find_number(int area, std::uint16_t number) const;

 private:
  char node_ = '1';
  std::string index_path_;
  std::string index_bytes_;
  std::vector<formats::index_entry> index_;
  formats::mailbag_file file_;
  std::array<formats::area_name, area_count> areas_;
  std::array<std::vector<std::size_t>, area_count> by_area_;
  std::vector<std::optional<formats::entry_head>> heads_;
  formats::bag_header board_;
  bool header_damaged_ = false;
  std::string user_;
  bool dirty_ = false;
};

// Search: the first of `letters`, from position `from` on, whose head or
// body holds `text` (case ignored); -1 when none does.
long find_in_letters(const mailbag& bag, const std::vector<std::size_t>& letters, std::size_t from,
                     const formats::text_finder& finder);

}  // namespace dov::kyr
