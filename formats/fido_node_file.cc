/*
 * Writes and reads the lines that keep area tags and message senders beside a mailbag. The writers
 * join the fields with single blanks, and parse_node_line takes them apart in the same order with
 * next_word, leaving the last field whole because it may contain blanks itself.
 */
#include "formats/fido_node_file.h"

#include <charconv>

namespace dov::fido {
namespace {

// Skips the blanks before the word but takes just one after it, so `rest` is the remaining text as
// written. With nothing left the word is empty, which the callers treat as a missing field.
std::string_view next_word(std::string_view& rest) {
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  const std::size_t end = rest.find(' ');
  const std::string_view word = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return word;
}

// The limit of five digits rules out overflow in the loop; the final test then refuses 65536 to
// 99999.
std::optional<unsigned> whole_number(std::string_view word) {
  if (word.empty() || word.size() > 5) return std::nullopt;
  unsigned n = 0;
  for (const char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<unsigned>(c - '0');
  }
  return n <= 0xFFFF ? std::optional<unsigned>(n) : std::nullopt;
}

}  // namespace

std::string area_entry(unsigned area, std::string_view tag, std::string_view name) {
  return "A " + std::to_string(area) + ' ' + std::string(tag) + ' ' + std::string(name);
}

std::string message_entry(unsigned number, const address& sender, std::string_view msgid) {
  std::string line;
  put_message_entry(line, number, sender, msgid);
  return line;
}

void put_message_entry(std::string& out, unsigned number, const address& sender, std::string_view msgid) {
  char digits[16];
  out += "M ";
  out.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
  out += ' ';
  put_address(out, sender);
  // Without a MSGID no blank is left at the end: "M 12 1:2/3.4".
  if (!msgid.empty()) {
    out += ' ';
    out += msgid;
  }
}

node_line parse_node_line(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  // Starts as `other` and gets its kind only after the fields have passed, so each early return
  // reports a line that is not whole. The number is stored last and stays 0 on those returns.
  node_line out;
  std::string_view rest = line;
  const std::string_view kind = next_word(rest);
  const auto number = whole_number(next_word(rest));
  if (!number) return out;
  if (kind == "A") {
    const std::string_view tag = next_word(rest);
    if (tag.empty() || *number == 0 || *number > 255) return out;
    out.tag = std::string(tag);
    out.name = std::string(rest.empty() ? tag : rest);
    out.what = node_line::kind::area;
  } else if (kind == "M") {
    const auto sender = parse_address(next_word(rest));
    if (!sender) return out;
    out.sender = *sender;
    out.msgid = std::string(rest);
    out.what = node_line::kind::message;
  } else {
    return out;
  }
  out.number = *number;
  return out;
}

}  // namespace dov::fido
