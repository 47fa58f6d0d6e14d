// The edits an editing window can take back: each step is the insertions
// and deletions one command made, in the order made, kept as the plain
// text has them (soft breaks as blanks, since the wrap is redone).
//
// The window begins a step before every event; a step that changed
// nothing is dropped. Typed characters join the step of the characters
// typed just before them, up to and including a blank or a line break, so
// one undo takes back a word.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/gap_buffer.h"

namespace dov::kwil {

class undo_log final : public change_listener {
 public:
  static constexpr std::size_t default_steps = 1000;
  explicit undo_log(std::size_t max_steps = default_steps) : max_steps_(max_steps) {}

  // Before an event: a step begins with the cursor where it stands, or,
  // for a typed character, the typing step before it goes on.
  void begin(text_offset cursor, bool typing);
  void inserted(text_offset at, std::string_view bytes) override;
  void deleted(text_offset at, std::string_view bytes) override;

  // Takes the last step back on `text` (the plain text as it is now):
  // the cursor offset before that step, or nothing when there is none
  // (or the text does not fit the step, which then drops every step).
  std::optional<text_offset> undo(std::string& text);

  std::size_t steps() const;
  // The text as the file holds it: at load, after a save. at_clean() is
  // true while the steps lead back to that point.
  void mark_clean();
  bool at_clean() const;
  void clear();

 private:
  struct change {
    text_offset at = 0;
    std::string bytes;
    bool insertion = true;
  };
  struct step {
    text_offset cursor = 0;
    std::vector<change> changes;
    bool typing = false;   // characters typed; more may join
    bool closed = false;   // a separator was typed: the next character starts anew
    text_offset typed_to = 0;  // where the next typed character lands to join
  };
  void record(text_offset at, std::string_view bytes, bool insertion);
  void drop_empty_top();

  std::deque<step> steps_;
  std::size_t max_steps_;
  // Steps below the clean point; -1 once it cannot be reached again.
  long clean_ = 0;
};

}  // namespace dov::kwil
