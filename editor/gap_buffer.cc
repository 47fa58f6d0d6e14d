#include "editor/gap_buffer.h"

#include <cstring>
#include <utility>

namespace dov::kwil {

namespace {

// The three positions that must keep naming their character when the gap
// moves, each with its after-gap flag.
struct tracked {
  position edit_state::*pos;
  bool edit_state::*after;
};
constexpr tracked mark_field{&edit_state::mark_pos, &edit_state::mark_after_gap};
constexpr tracked start_field{&edit_state::change_start, &edit_state::start_after_gap};
constexpr tracked end_field{&edit_state::change_end, &edit_state::end_after_gap};
constexpr tracked all_tracked[] = {mark_field, start_field, end_field};

position tracked_offset(const edit_state& s, tracked t) {
  const position p = s.*t.pos;
  if (p == no_position) return no_position;
  return s.*t.after ? p - gap_length(s) : p;
}

// At the cursor itself a position can name the cursor (before the gap) or
// the character under it (after the gap); `after` chooses.
void set_tracked(edit_state& s, tracked t, position offset, bool after) {
  if (offset < s.gap_start || (offset == s.gap_start && !after)) {
    s.*t.pos = offset;
    s.*t.after = false;
  } else {
    s.*t.pos = offset + gap_length(s);
    s.*t.after = true;
  }
}

}  // namespace

bool load_work_buffer(edit_state& s, block work, position size, std::string_view text,
                      std::uint16_t last_row) {
  if (size == 0 || !work || text.size() > size - 1) return false;
  s = edit_state{};
  s.work = std::move(work);
  s.work_size = size;
  std::memcpy(s.work.get(), text.data(), text.size());
  s.buffer_start = 0;
  s.gap_start = static_cast<position>(text.size());
  s.gap_end = size - 1;
  s.text_end = size - 1;
  s.work[size - 1] = 0;
  s.last_row = last_row;
  set_tracked(s, start_field, 0, false);
  set_tracked(s, end_field, text_length(s), true);
  return true;
}

void move_gap(edit_state& s, position offset) {
  const position gap = gap_length(s);
  if (offset < s.gap_start) {
    const position n = s.gap_start - offset;
    std::memmove(s.work.get() + s.gap_end - n, s.work.get() + offset, n);
    for (tracked t : all_tracked) {
      position& p = s.*t.pos;
      if (p != no_position && !(s.*t.after) && p >= offset && p <= s.gap_start) {
        p += gap;
        s.*t.after = true;
      }
    }
    s.gap_start = offset;
    s.gap_end -= n;
  } else if (offset > s.gap_start) {
    const position n = offset - s.gap_start;
    std::memmove(s.work.get() + s.gap_start, s.work.get() + s.gap_end, n);
    for (tracked t : all_tracked) {
      position& p = s.*t.pos;
      if (p != no_position && s.*t.after && p >= s.gap_end && p < s.gap_end + n) {
        p -= gap;
        s.*t.after = false;
      }
    }
    s.gap_start += n;
    s.gap_end += n;
  }
}

void insert_at_gap(edit_state& s, std::string_view bytes) {
  std::memcpy(s.work.get() + s.gap_start, bytes.data(), bytes.size());
  s.gap_start += static_cast<position>(bytes.size());
}

void delete_after_gap(edit_state& s, position n) {
  s.gap_end += n;
  for (tracked t : all_tracked) {
    position& p = s.*t.pos;
    if (p != no_position && s.*t.after && p < s.gap_end) p = s.gap_end;
  }
}

position mark_offset(const edit_state& s) { return tracked_offset(s, mark_field); }
position change_start_offset(const edit_state& s) { return tracked_offset(s, start_field); }
position change_end_offset(const edit_state& s) { return tracked_offset(s, end_field); }

void set_mark(edit_state& s, position offset) { set_tracked(s, mark_field, offset, true); }

void lower_change_start(edit_state& s, position offset) {
  const position now = change_start_offset(s);
  if (now == no_position || offset < now) set_tracked(s, start_field, offset, false);
}

void raise_change_end(edit_state& s, position offset) {
  const position now = change_end_offset(s);
  if (now == no_position || offset > now) set_tracked(s, end_field, offset, true);
}

void clear_changes(edit_state& s) {
  s.change_start = no_position;
  s.change_end = no_position;
  s.start_after_gap = false;
  s.end_after_gap = false;
  s.break_changes = 0;
}

position line_start_of(const edit_state& s, position offset) {
  position start = offset;
  while (start > 0 && !is_break(char_at(s, start - 1))) --start;
  return start + (offset - start) / s.text_width * s.text_width;
}

position next_line_start(const edit_state& s, position start) {
  const position len = text_length(s);
  for (position p = start;; ++p) {
    if (p - start == s.text_width) return p;
    if (p == len) return no_position;
    if (is_break(char_at(s, p))) return p + 1;
  }
}

std::uint16_t last_column(const edit_state& s, position start) {
  const position len = text_length(s);
  for (position p = start;; ++p) {
    if (p - start == s.text_width) return static_cast<std::uint16_t>(s.text_width - 1);
    if (p == len || is_break(char_at(s, p))) return static_cast<std::uint16_t>(p - start);
  }
}

std::string raw_text(const edit_state& s) {
  std::string out;
  out.reserve(text_length(s));
  out.append(reinterpret_cast<const char*>(s.work.get()), s.gap_start);
  out.append(reinterpret_cast<const char*>(s.work.get()) + s.gap_end, s.text_end - s.gap_end);
  return out;
}

std::string plain_text(const edit_state& s) {
  std::string out = raw_text(s);
  for (char& c : out) {
    if (c == static_cast<char>(soft_break)) c = static_cast<char>(blank);
  }
  return out;
}

}  // namespace dov::kwil
