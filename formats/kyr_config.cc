/*
 * Builds a kyr_config from configuration text, starting at the defaults and letting a recognised
 * line change its own part. load_config finds and reads the file, then hands the bytes to
 * apply_config_text, which passes path and archiver lines on to their own functions. Lines act in
 * file order on one object, so a later line works on what earlier ones left.
 */
#include "formats/kyr_config.h"

#include <cstdio>

#include "platform/ascii_case.h"
#include "platform/config_search.h"
#include "platform/dos_text.h"
#include "platform/file_bytes.h"

namespace dov::config {

namespace {

bool contains(std::string_view line, std::string_view name) { return line.find(name) != std::string_view::npos; }

// "Pak" where it is not just the tail of "PKPak".
bool contains_plain_pak(std::string_view line) {
  for (std::size_t at = line.find("Pak"); at != std::string_view::npos; at = line.find("Pak", at + 1)) {
    // With fewer than two characters before it, the match cannot be the tail of "PKPak". In
    // "PKUnPak" the two before it are "Un", so that counts as plain.
    if (at < 2 || line.substr(at - 2, 2) != "PK") return true;
  }
  return false;
}

}  // namespace

void apply_packer_line(archiver_row& row, std::string_view line) {
  if (contains(line, "ARJ")) {
    row = {"Arj", "m -e", "Arj", "e -y"};
  } else if (contains(line, "LHA")) {
    row = {"LHA", "m /m", "LHA", "e /m"};
  } else if (contains_plain_pak(line)) {
    row = {"Pak", "m /wa", "Pak", "e /wa"};
  } else if (contains(line, "PKArc")) {
    // Only the programs change here; both switches stay as an earlier line or the defaults left
    // them.
    row.pack_program = "PKArc";
    row.unpack_program = "PKUnArc";
  } else if (contains(line, "PKPak")) {
    // "PKPakJr" contains "PKPak" as well, so the longer name is told apart inside this branch.
    const bool junior = contains(line, "PKPakJr");
    row.pack_program = junior ? "PKPakJr" : "PKPak";
    row.unpack_program = junior ? "PKUnPakJ" : "PKUnPak";
    row.unpack_switches = "-r";
  } else if (contains(line, "Zoo")) {
    row = {"Zoo", "aMP:", "Zoo", "eO"};
  }
}

std::string bundle_path_value(std::string_view line) {
  constexpr std::size_t key_length = 11;  // "BundlePath "
  std::string_view value = line.size() > key_length ? line.substr(key_length) : std::string_view();
  // Trimmed before the cut, so leading blanks do not use up the 80 characters.
  value = dos::trim_white(value);
  if (value.size() > bundle_path_limit) value = value.substr(0, bundle_path_limit);
  // '/' is the directory separator here, so only these make a path unusable.
  if (value.find_first_of(" *+,;>?|") != std::string_view::npos) return {};
  std::string path(value);
  if (!path.empty() && path.back() != ':' && path.back() != '/') path.push_back('/');
  return path;
}

void apply_config_text(kyr_config& config, std::string_view bytes) {
  const std::string text = dos::dos_text(bytes);
  dos::piece_reader lines(text);
  while (const auto line = lines.next(config_line_limit)) {
    if (starts_with_ignoring_case(*line, "BundlePath ")) {
      // The last such line wins, even an unusable one: its empty result replaces an earlier good
      // path.
      config.bundle_path = bundle_path_value(*line);
    } else if (starts_with_ignoring_case(*line, "Packer ")) {
      apply_packer_line(config.archiver, *line);
    } else if (starts_with_ignoring_case(*line, "DOV_Qwk72")) {
      // The three option keys only switch something on; no line sets it back.
      config.wrap_width = wrap_width_qwk72;
    } else if (starts_with_ignoring_case(*line, "DOV_QwkLow")) {
      config.names_proper = true;
    } else if (starts_with_ignoring_case(*line, "DOV_QwkUp")) {
      config.names_upper = true;
    }
  }
}

kyr_config load_config(const std::string& program_directory) {
  kyr_config config;
  const std::string path = files::find_config(config_file_name, program_directory);
  if (path.empty()) return config;
  if (const auto bytes = files::read_whole_file(path, config_read_limit)) apply_config_text(config, *bytes);
  return config;
}

}  // namespace dov::config
