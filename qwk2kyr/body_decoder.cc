#include "qwk2kyr/body_decoder.h"

#include <cstring>

namespace dov {

void body_decoder::start_message() {
  column_ = 0;
  break_column_ = 0;
  out_length_ = 0;
  run_length_ = 0;
}

bool body_decoder::put(std::uint8_t c) {
  if (c == qwk_line_end || c == line_feed) {
    std::size_t length = column_;
    while (length > 0 && line_[length - 1] == ' ') --length;
    std::memcpy(out_.data(), line_.data(), length);
    out_length_ = length;
    column_ = 0;
    break_column_ = 0;
    return true;
  }

  line_[column_] = static_cast<char>(c);
  // A blank right after the recorded one is not recorded: of two blanks
  // the line breaks at the first, of three at the third.
  if (c == ' ' && column_ < last_break_column && break_column_ + 1 < column_)
    break_column_ = column_;
  ++column_;

  if (column_ < break_length) return false;
  const bool origin =
      std::string_view(line_.data(), origin_prefix.size()) == origin_prefix;
  if (!origin) {
    break_at(break_column_ != 0 ? break_column_ : forced_cut);
    return true;
  }
  // An origin line is held whole up to max_line_length characters; one
  // that grows past it is handed on with its first max_line_length
  // characters and goes on in the next line, so nothing is lost and no
  // line outgrows the mailbag's 80-character line.
  if (column_ > max_line_length) {
    break_at(max_line_length);
    return true;
  }
  return false;
}

void body_decoder::break_at(std::size_t cut) {
  std::memcpy(out_.data(), line_.data(), cut);
  out_length_ = cut;
  std::size_t from = cut;
  if (from < column_ && line_[from] == ' ') ++from;
  const std::size_t rest = column_ - from;
  std::memmove(line_.data(), line_.data() + from, rest);
  // Until a later blank is recorded, the next cut falls right after the
  // characters carried over.
  column_ = rest;
  break_column_ = rest;
}

std::vector<std::string> decode_body(std::span<const std::uint8_t> text) {
  std::vector<std::string> lines;
  body_decoder decoder;
  decoder.start_message();
  decoder.feed(text, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

}  // namespace dov
