#include "qwk2kyr/text_reader.h"

namespace dov::qwk {

text_piece text_reader::next() {
  text_piece piece;
  while (!ended_ && piece.text.size() < piece_length) {
    const int c = source_.get();
    if (c < 0 || c == dos_end_of_file) {
      ended_ = true;
      break;
    }
    if (c == '\r') continue;
    piece.text.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  piece.at_end = ended_;
  return piece;
}

std::string without_line_end(std::string_view text) {
  std::string out(text);
  const std::size_t lf = out.find('\n');
  if (lf != std::string::npos) out.erase(lf, 1);
  return out;
}

std::string_view cut_at_line_end(std::string_view text) {
  const std::size_t lf = text.find('\n');
  return lf == std::string_view::npos ? text : text.substr(0, lf);
}

}  // namespace dov::qwk
