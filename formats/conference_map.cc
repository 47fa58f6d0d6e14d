/*
 * Keeps the table that pairs areas with conferences and turns it into file bytes and back.
 * conference_map::add is the one way in for entries; it refuses duplicates and keeps the areas
 * ascending, which encode_conference_map relies on. read_conference_map finds and reads the file,
 * then leaves the strict check of its lines to parse_conference_map, which gives no partial table:
 * one bad line refuses the whole file.
 */
#include "formats/conference_map.h"

#include <algorithm>
#include <cstdio>

#include "platform/files.h"

namespace dov::formats {
namespace {

// A table holds 256 lines of at most 10 characters: anything much longer
// is no table.
constexpr std::size_t most_bytes = conference_map_areas * 16;

// Decimal digits of at most `limit`; advances `at`.
std::optional<unsigned> read_number(std::string_view text, std::size_t& at, unsigned limit) {
  // Both tests run before the next digit is taken, so the value cannot overflow. A sixth digit is
  // refused even after leading zeros: "0001001" fails although 1001 is in range. On failure `at`
  // may stand inside the number.
  const std::size_t start = at;
  unsigned value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    value = value * 10 + static_cast<unsigned>(text[at] - '0');
    if (value > limit || at - start >= 5) return std::nullopt;
    ++at;
  }
  if (at == start) return std::nullopt;
  return value;
}

}  // namespace

bool conference_map::add(std::uint8_t area, std::uint16_t conference) {
  for (const area_conference& e : entries_)
    if (e.area == area || e.conference == conference) return false;
  // Inserting before the first larger area keeps the order whatever the order of the calls: adding
  // 2, 1, 0 stores 0, 1, 2.
  const auto at = std::lower_bound(entries_.begin(), entries_.end(), area,
                                   [](const area_conference& e, std::uint8_t a) { return e.area < a; });
  entries_.insert(at, {area, conference});
  return true;
}

std::uint16_t conference_map::conference_of(unsigned area) const {
  for (const area_conference& e : entries_)
    if (e.area == area) return e.conference;
  // The parameter is wider than an area, so 300 is answered with 300; the cast keeps the low 16
  // bits.
  return static_cast<std::uint16_t>(area);
}

std::optional<std::uint8_t> conference_map::area_of(std::uint16_t conference) const {
  for (const area_conference& e : entries_)
    if (e.conference == conference) return e.area;
  // No fallback to the same number here, unlike conference_of: the caller has to handle a
  // conference the table lacks.
  return std::nullopt;
}

bool conference_map::maps_area(unsigned area) const {
  return std::any_of(entries_.begin(), entries_.end(), [area](const area_conference& e) { return e.area == area; });
}

std::string conference_map_name(char node) {
  std::string name = conference_map_pattern;
  name.replace(name.find("%c"), 2, 1, node);
  return name;
}

std::string encode_conference_map(const conference_map& map) {
  std::string out;
  for (const area_conference& e : map.entries()) {
    // The longest line, "255 65535" with CR LF, has 11 characters, so nothing is ever cut and n is
    // the true length.
    char line[24];
    const int n = std::snprintf(line, sizeof line, "%u %u\r\n", unsigned{e.area}, unsigned{e.conference});
    out.append(line, static_cast<std::size_t>(n));
  }
  return out;
}

std::optional<conference_map> parse_conference_map(std::string_view bytes) {
  conference_map map;
  std::size_t at = 0;
  int last_area = -1;
  while (at < bytes.size()) {
    const std::optional<unsigned> area = read_number(bytes, at, conference_map_areas - 1);
    if (!area || at >= bytes.size() || bytes[at] != ' ') return std::nullopt;
    ++at;
    const std::optional<unsigned> conference = read_number(bytes, at, 65535);
    if (!conference) return std::nullopt;
    // One carriage return may come before the line feed; a second one fails the next test.
    if (at < bytes.size() && bytes[at] == '\r') ++at;
    if (at >= bytes.size() || bytes[at] != '\n') return std::nullopt;
    ++at;
    // Starting from -1 lets area 0 pass. The strict comparison also catches a repeated area, which
    // leaves a repeated conference for add to refuse.
    if (static_cast<int>(*area) <= last_area) return std::nullopt;
    last_area = static_cast<int>(*area);
    if (!map.add(static_cast<std::uint8_t>(*area), static_cast<std::uint16_t>(*conference))) return std::nullopt;
  }
  return map;
}

conference_map_read read_conference_map(const std::string& directory, char node) {
  conference_map_read result;
  const std::string path = files::resolve(directory + conference_map_name(node));
  if (!files::exists(path)) return result;
  // From here on the file is known to exist, so each early return reports damage until the table
  // has been parsed.
  result.status = conference_map_status::damaged;
  std::FILE* f = files::is_ordinary_file(path) ? files::open_read(path) : nullptr;
  if (!f) return result;
  // One byte of room beyond the limit of 4096 shows that a file is too long without reading the
  // rest of it.
  std::string bytes(most_bytes + 1, '\0');
  const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
  const bool read_error = std::ferror(f) != 0;
  std::fclose(f);
  if (read_error || n > most_bytes) return result;
  bytes.resize(n);
  std::optional<conference_map> map = parse_conference_map(bytes);
  if (!map) return result;
  result.status = conference_map_status::ok;
  result.map = std::move(*map);
  return result;
}

}  // namespace dov::formats
