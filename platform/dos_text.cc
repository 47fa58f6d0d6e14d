/*
 * Filters file bytes into DOS text, then cuts and trims that text as views, so the string that
 * holds it must outlive the pieces.
 */
#include "platform/dos_text.h"

namespace dov::dos {

std::string dos_text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    if (c == dos_end_of_file) break;
    if (c != '\r') out.push_back(c);
  }
  return out;
}

std::optional<std::string_view> piece_reader::next(std::size_t limit) {
  // A limit of 0 would otherwise give empty pieces without end.
  if (rest_.empty() || limit == 0) return std::nullopt;
  std::size_t n = rest_.find('\n');
  n = (n == std::string_view::npos) ? rest_.size() : n + 1;
  // With limit 4, "abcdef" and a line feed come out as "abcd", then "ef" with the line feed.
  if (n > limit) n = limit;
  const std::string_view piece = rest_.substr(0, n);
  rest_.remove_prefix(n);
  return piece;
}

namespace {
bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

std::string_view trim_white(std::string_view text) {
  while (!text.empty() && is_white(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_white(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace dov::dos
