/*
 * Keeps each command's changes as a step in a deque and undoes the newest by playing it backwards.
 * begin() opens a step, inserted() and deleted() fill it through record(), and undo() removes it.
 * The number of steps also marks a position in the history, which clean_ is compared with.
 */
#include "editor/undo_log.h"

#include <algorithm>

namespace dov::kwil {

void undo_log::drop_empty_top() {
  if (!steps_.empty() && steps_.back().changes.empty()) steps_.pop_back();
}

void undo_log::begin(text_offset cursor, bool typing) {
  drop_empty_top();
  if (typing && !steps_.empty()) {
    step& top = steps_.back();
    // Joining a character to the step that ends at the clean point would change the text but not
    // the count, and at_clean() would stay true.
    const bool clean_below = clean_ == static_cast<long>(steps_.size());
    if (top.typing && !top.closed && top.typed_to == cursor && !clean_below) return;
  }
  if (clean_ > static_cast<long>(steps_.size())) clean_ = -1;  // undone past it, now edited anew
  step next;
  next.cursor = cursor;
  next.typing = typing;
  next.typed_to = cursor;
  steps_.push_back(std::move(next));
  if (steps_.size() > max_steps_) {
    steps_.pop_front();
    // Losing the oldest step lowers the counts by one: a clean point at 3 becomes 2, one at 0 is
    // out of reach.
    clean_ = clean_ > 0 ? clean_ - 1 : -1;
  }
}

void undo_log::record(text_offset at, std::string_view bytes, bool insertion) {
  if (bytes.empty()) return;
  if (steps_.empty()) begin(at, false);
  step& top = steps_.back();
  std::string plain(bytes);
  std::replace(plain.begin(), plain.end(), static_cast<char>(soft_break), static_cast<char>(blank));
  if (top.typing && insertion) {
    top.typed_to = at + static_cast<text_offset>(plain.size());
    if (plain.find_first_of(" \n") != std::string::npos) top.closed = true;
  }
  top.changes.push_back({at, std::move(plain), insertion});
}

void undo_log::inserted(text_offset at, std::string_view bytes) { record(at, bytes, true); }
void undo_log::deleted(text_offset at, std::string_view bytes) { record(at, bytes, false); }

std::optional<text_offset> undo_log::undo(std::string& text) {
  drop_empty_top();
  if (steps_.empty()) return std::nullopt;
  const step last = std::move(steps_.back());
  steps_.pop_back();
  // Work goes on in a copy, so a misfit halfway through the step leaves `text` as it was.
  std::string before = text;
  for (auto c = last.changes.rbegin(); c != last.changes.rend(); ++c) {
    const bool fits = c->insertion ? c->at <= before.size() && before.compare(c->at, c->bytes.size(), c->bytes) == 0
                                   : c->at <= before.size();
    if (!fits) {
      clear();
      // clear() puts the clean point at 0, which an empty log's count equals, so at_clean() would
      // turn true without this.
      clean_ = -1;
      return std::nullopt;
    }
    if (c->insertion) before.erase(c->at, c->bytes.size());
    else before.insert(c->at, c->bytes);
  }
  text = std::move(before);
  return std::min<text_offset>(last.cursor, static_cast<text_offset>(text.size()));
}

std::size_t undo_log::steps() const {
  std::size_t n = steps_.size();
  if (n > 0 && steps_.back().changes.empty()) --n;
  return n;
}

void undo_log::mark_clean() {
  drop_empty_top();
  clean_ = static_cast<long>(steps_.size());
}

bool undo_log::at_clean() const { return clean_ == static_cast<long>(steps()); }

void undo_log::clear() {
  steps_.clear();
  clean_ = 0;
}

}  // namespace dov::kwil
