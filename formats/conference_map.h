// The conference table of a mailbag, "Confs%c.Kyr" beside it (%c the node
// character): which board conference each of the reader's areas stands
// for, where the board numbers its conferences beyond the 256 areas a
// mailbag has (1001, 1002, 2001 ...).
//
// A DOS text file, one line a mapped area, in ascending area order:
//
//   <area> <conference>CR LF
//
// both in decimal, the area 0 to 255 and the conference 0 to 65535, one
// blank between them; no area and no conference twice. An area the table
// does not name stands for the conference of its own number, as it does
// in a mailbag without the file (every conference below 256).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dov::formats {

constexpr const char* conference_map_pattern = "Confs%c.Kyr";
constexpr unsigned conference_map_areas = 256;

struct area_conference {
  std::uint8_t area = 0;
  std::uint16_t conference = 0;
  bool operator==(const area_conference&) const = default;
};

class conference_map {
 public:
  conference_map() = default;
  // False (and nothing changed) when the area or the conference is mapped
  // already.
  bool add(std::uint8_t area, std::uint16_t conference);

  // The conference a reply in `area` goes to.
  std::uint16_t conference_of(unsigned area) const;
  // The area that holds `conference`, when the table has one for it.
  std::optional<std::uint8_t> area_of(std::uint16_t conference) const;
  // Whether the table maps `area`.
  bool maps_area(unsigned area) const;

  // In ascending area order.
  const std::vector<area_conference>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }

 private:
  std::vector<area_conference> entries_;
};

// The file's name for node `node` ("Confs1.Kyr").
std::string conference_map_name(char node);

// The file's bytes.
std::string encode_conference_map(const conference_map& map);

// The table from the file's bytes; nullopt when a line is not two decimal
// numbers in range with one blank between them and a line end (CR LF or
// LF) after them, an area or a conference comes twice, or the areas are
// not ascending. Nothing may follow the last line end.
std::optional<conference_map> parse_conference_map(std::string_view bytes);

enum class conference_map_status : std::uint8_t {
  none,     // no such file: every area is the conference of its number
  ok,       // read
  damaged,  // there, but unreadable or not a table as above
};

struct conference_map_read {
  conference_map_status status = conference_map_status::none;
  conference_map map;
};

// The table of the mailbag of node `node` in `directory` ("" or ending in
// '/'), its name found whatever its letter case. Only an ordinary file is
// read.
conference_map_read read_conference_map(const std::string& directory, char node);

}  // namespace dov::formats
