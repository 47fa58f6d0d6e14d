// A plain model of the text engine's text, mark and clipboard, for the
// property test and the fuzz target: every engine operation that succeeded
// is played on the model too, and the two must then agree.
#pragma once

#include <algorithm>
#include <string>

#include "editor/library.h"
#include "editor/text_engine.h"

namespace dov::kwil {

struct text_model {
  std::string text;  // soft breaks as the blanks they stand for
  std::string clip;
  text_offset mark = 0;

  // toggle_mark, before it runs: marking starts where the cursor is.
  void toggle_mark(text_offset at, bool marking) {
    if (!marking) mark = at;
  }
  void insert_char(text_offset at, char c) { text.insert(at, 1, c); }
  // delete_char takes the character at the cursor, or, while marking,
  // moves the marked block into the clipboard.
  void delete_char(text_offset at, bool marking) {
    if (marking)
      cut_block(at);
    else
      text.erase(at, 1);
  }
  // The block between the mark and the cursor goes into the clipboard.
  void cut_block(text_offset at) {
    const text_offset from = std::min(mark, at), to = std::max(mark, at);
    clip = text.substr(from, to - from);
    text.erase(from, to - from);
  }
  void paste_clipboard(text_offset at) { text.insert(at, clip); }
};

// The clipboard's text with its soft breaks as blanks, as the model holds
// it; "" before the first cut.
inline std::string clipboard_as_model(const clipboard& c) {
  std::string out(c.view().data() ? std::string(c.view()) : "");
  for (char& ch : out)
    if (ch == '\r') ch = ' ';
  return out;
}

}  // namespace dov::kwil
