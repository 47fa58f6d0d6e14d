/*
 * Reads the reader's configuration into a fido_config and judges whether it is enough for a
 * program. load_config finds the file and passes its bytes to parse_config, which cuts them into
 * lines for apply_config_line. Bad values do not stop the reading: they set flags in the config.
 * config_fault later turns these into one error code, according to what the calling program needs.
 */
#include "formats/fido_config.h"

#include "platform/ascii_case.h"
#include "platform/config_search.h"
#include "platform/file_bytes.h"
#include "platform/files.h"

namespace dov::fido {
namespace {

// The blank at the end belongs to each key: it keeps "Names x" from matching, and the value starts
// right after it. A tab in its place does not match.
constexpr std::string_view key_name = "Name ";
constexpr std::string_view key_address = "Address ";
constexpr std::string_view key_point_net = "Pointnet ";
constexpr std::string_view key_boss = "Boss ";
constexpr std::string_view key_origin = "Origin ";
constexpr std::string_view key_area = "Area ";
constexpr std::string_view key_echo_log = "DOV_EchoStat ";
constexpr std::string_view echo_log_forbidden = " *+,;>?|";

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// Takes digits only, with blanks around them allowed. The range test inside the loop stops at
// 65536 or more, long before 32 bits could overflow.
std::optional<std::uint16_t> parse_number(std::string_view text) {
  text = trimmed(text);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > 0xFFFF) return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

void apply_area(fido_config& config, std::string_view value) {
  value = trimmed(value);
  const std::size_t blank = value.find_first_of(" \t");
  const std::string_view tag = value.substr(0, blank);
  // "Area TAG  My echo" gives the tag "TAG" and the name "My echo"; without a blank the tag serves
  // as the name too.
  std::string_view name = blank == std::string_view::npos ? tag : trimmed(value.substr(blank));
  // The line is dropped, which would shift the numbers of the areas after it. The flag is
  // therefore never cleared by a later good line, and config_fault can refuse the whole list.
  if (tag.empty() || tag.size() > area_tag_limit || config.areas.size() == max_echo_areas) {
    config.areas_malformed = true;
    return;
  }
  for (const area_line& a : config.areas)
    if (equal_ignoring_case(a.tag, tag)) {
      config.areas_malformed = true;
      return;
    }
  config.areas.push_back({std::string(tag), std::string(name.substr(0, area_name_limit))});
}

}  // namespace

void apply_config_line(fido_config& config, std::string_view line) {
  // A zero byte ends the line early; what follows it is ignored.
  line = line.substr(0, line.find('\0'));
  const auto value_of = [&](std::string_view key) { return line.substr(key.size()); };
  // No key is the beginning of another, so the order of these tests does not matter.
  if (starts_with_ignoring_case(line, key_name)) {
    config.name = std::string(trimmed(value_of(key_name)).substr(0, user_name_limit));
  } else if (starts_with_ignoring_case(line, key_address)) {
    // Value and flag are both set anew by each such line: a later good line clears an earlier
    // fault, and a later bad one discards a good address.
    config.own = parse_address(value_of(key_address));
    config.own_malformed = !config.own;
  } else if (starts_with_ignoring_case(line, key_point_net)) {
    config.point_net = parse_number(value_of(key_point_net));
    config.point_net_malformed = !config.point_net;
  } else if (starts_with_ignoring_case(line, key_boss)) {
    config.boss = parse_address(value_of(key_boss));
    config.boss_malformed = !config.boss;
  } else if (starts_with_ignoring_case(line, key_origin)) {
    // An Origin line without text still sets the field, to an empty string, which differs from
    // having no such line.
    config.origin = std::string(trimmed(value_of(key_origin)).substr(0, origin_text_limit));
  } else if (starts_with_ignoring_case(line, key_area)) {
    apply_area(config, value_of(key_area));
  } else if (starts_with_ignoring_case(line, key_echo_log)) {
    // Cut first, tested second: a forbidden character beyond the limit does no harm, while a blank
    // inside the name leaves no echo log.
    const std::string_view name = trimmed(value_of(key_echo_log)).substr(0, echo_log_limit);
    config.echo_log = name.find_first_of(echo_log_forbidden) == std::string_view::npos ? std::string(name) : "";
  }
}

fido_config parse_config(std::string_view bytes) {
  fido_config config;
  // A byte 0x1A ends a DOS text file.
  bytes = bytes.substr(0, bytes.find('\x1a'));
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    // The last line counts even without a line feed. What goes beyond the length limit is dropped,
    // not read as a line of its own.
    bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
    // Read as into an 80-byte line buffer.
    apply_config_line(config, line.substr(0, config_line_limit));
  }
  return config;
}

std::string find_config(const std::string& program_directory) {
  return files::find_config(config_file_name, program_directory);
}

loaded_config load_config(const std::string& program_directory) {
  loaded_config out;
  out.path = find_config(program_directory);
  // Without a file the config stays empty and unreadable stays false, so config_fault reports the
  // missing lines, not a read error.
  if (out.path.empty()) return out;
  const files::file_read file = files::read_file_bytes(out.path);
  out.unreadable = file.status != files::read_status::ok;
  if (!out.unreadable) out.config = parse_config(file.bytes);
  return out;
}

std::optional<error::code> config_fault(const loaded_config& loaded, config_needs needs) {
  const fido_config& c = loaded.config;
  // Has to come first: an unreadable file leaves an empty config, which would otherwise be
  // reported as a missing line. A missing Boss or Pointnet line is no fault, only a malformed one.
  if (loaded.unreadable) return error::cannot_read;
  if (needs.name && c.name.empty()) return error::no_name_line;
  if (!c.own || c.own_malformed || c.boss_malformed) return error::no_address_line;
  if (c.point_net_malformed) return error::no_pointnet_line;
  if (needs.areas && c.areas_malformed) return error::no_area_line;
  return std::nullopt;
}

}  // namespace dov::fido
