#include "qwk2kyr/config_reader.h"

#include <cstdio>

#include "common/decimal.h"
#include "platform/ascii_case.h"
#include "platform/config_search.h"
#include "platform/files.h"

namespace dov::qwk {
namespace {

constexpr std::string_view key_address = "DOV_Address ";
constexpr std::string_view key_point_net = "DOV_PointNet ";
constexpr std::string_view key_echo_log = "DOV_EchoStat ";
constexpr std::string_view key_limit = "DOV_Limit ";
// Characters that make an echo log name unusable. '/' is the directory
// separator here and so is allowed, like '\' and ':' on DOS.
constexpr std::string_view echo_log_forbidden = " *+,;>?|";

// The classic token splitter: skips leading delimiters, gives the text up
// to the next delimiter and moves past that delimiter. Empty when no
// token is left.
std::string_view next_token(std::string_view& rest, std::string_view delimiters) {
  const std::size_t start = rest.find_first_not_of(delimiters);
  if (start == std::string_view::npos) {
    rest = {};
    return {};
  }
  rest.remove_prefix(start);
  const std::size_t end = rest.find_first_of(delimiters);
  std::string_view token = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return token;
}

// The second blank-separated field of a line, read as a number.
std::uint16_t second_field_number(std::string_view line) {
  next_token(line, " ");
  return read_decimal(next_token(line, " "));
}

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

fido_address parse_address(std::string_view text) {
  fido_address a;
  a.zone = read_decimal(next_token(text, ":"));
  a.net = read_decimal(next_token(text, "/"));
  a.node = read_decimal(next_token(text, "."));
  a.point = read_decimal(next_token(text, " @"));
  return a;
}

std::string parse_echo_log(std::string_view line) {
  std::string_view name = line.size() > key_echo_log.size() ? line.substr(key_echo_log.size()) : std::string_view();
  while (!name.empty() && is_white(name.front())) name.remove_prefix(1);
  while (!name.empty() && is_white(name.back())) name.remove_suffix(1);
  if (name.size() > max_echo_log_name) name = name.substr(0, max_echo_log_name);
  if (name.find_first_of(echo_log_forbidden) != std::string_view::npos) return {};
  return std::string(name);
}

void apply_config_line(std::string_view line, config_values& values) {
  // The line is a C text in its buffer: a zero byte ends it.
  line = line.substr(0, line.find('\0'));
  if (starts_with_ignoring_case(line, key_address)) {
    values.address = parse_address(line.substr(line.find(' ') + 1));
  } else if (starts_with_ignoring_case(line, key_echo_log)) {
    values.echo_log = parse_echo_log(line);
  } else if (starts_with_ignoring_case(line, key_limit)) {
    if (values.message_limit == 65535) {
      const std::uint16_t limit = second_field_number(line);
      values.message_limit = limit == 0 ? 65535 : limit;
    }
  } else if (starts_with_ignoring_case(line, key_point_net)) {
    values.point_net = second_field_number(line);
  }
}

void read_config(byte_source& source, config_values& values) {
  text_reader reader(source);
  for (;;) {
    const text_piece piece = reader.next();
    if (text_reader::empty_at_end(piece)) break;
    apply_config_line(piece.text, values);
    if (piece.at_end) break;
  }
}

std::string load_config(const std::string& program_dir, config_values& values) {
  // The converter's own file of the mail directory first, then the reader's
  // where every program looks for it.
  const std::string candidates[] = {"Config.Dov", files::find_config("Config.Kyr", program_dir)};
  for (const std::string& name : candidates) {
    const std::string path = files::resolve(name);
    // DOS opens no directory as a file; fopen here would. Nor is a device
    // or pipe read: it would never end.
    if (!files::is_ordinary_file(path)) continue;
    std::FILE* f = files::open_read(path);
    if (!f) continue;
    file_source source(f);
    read_config(source, values);
    std::fclose(f);
    return path;
  }
  return {};
}

}  // namespace dov::qwk
