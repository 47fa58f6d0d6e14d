/*
 * Keeps the text in one block with a gap at the cursor, so typing and deleting there move no text;
 * only moving the cursor copies the characters it passes. The mark and the two ends of the changed
 * range are stored as buffer indexes, each with a flag for its side of the gap, and are corrected
 * whenever the gap moves or swallows them. Display lines are not stored but worked out from the
 * bytes at each call.
 */
#include "editor/gap_buffer.h"

#include <cstring>
#include <utility>

namespace dov::kwil {

namespace {

// The three indexes that must keep naming their character when the gap
// moves, each with its after-gap flag.
struct tracked {
  buffer_index edit_state::*index;
  bool edit_state::*after;
};
constexpr tracked mark_field{&edit_state::mark_pos, &edit_state::mark_after_gap};
constexpr tracked start_field{&edit_state::change_start, &edit_state::start_after_gap};
constexpr tracked end_field{&edit_state::change_end, &edit_state::end_after_gap};
// move_gap and delete_after_gap correct exactly the fields in this list, so a further tracked
// index has to be added here.
constexpr tracked all_tracked[] = {mark_field, start_field, end_field};

// The unset value is tested first, since taking the gap length from it would give a number that
// looks like an offset.
text_offset tracked_offset(const edit_state& s, tracked t) {
  const buffer_index i = s.*t.index;
  if (i == no_index) return no_position;
  return s.*t.after ? i.value - gap_length(s) : i.value;
}

// At the cursor itself an index can name the cursor (before the gap) or
// the character under it (after the gap); `after` chooses.
void set_tracked(edit_state& s, tracked t, text_offset offset, bool after) {
  if (offset < cursor(s) || (offset == cursor(s) && !after)) {
    s.*t.index = buffer_index(offset);
    s.*t.after = false;
  } else {
    s.*t.index = buffer_index(offset + gap_length(s));
    s.*t.after = true;
  }
}

}  // namespace

bool load_work_buffer(edit_state& s, block work, std::uint32_t size, std::string_view text,
                      std::uint16_t last_row) {
  if (size == 0 || !work || text.size() > size - 1) return false;
  change_listener* const listener = s.listener;
  // Resetting the state frees its old buffer. `work` was taken by value, so a block moved out of
  // `s.work` survives this.
  s = edit_state{};
  s.listener = listener;
  s.work = std::move(work);
  s.work_size = size;
  std::memcpy(s.work.get(), text.data(), text.size());
  s.buffer_start = buffer_index(0);
  s.gap_start = buffer_index(static_cast<std::uint32_t>(text.size()));
  s.gap_end = buffer_index(size - 1);
  s.text_end = buffer_index(size - 1);
  // This byte is at `text_end`, where index_of leads for the offset just past the text, so char_at
  // reads a zero there and not a break.
  s.work[size - 1] = 0;
  s.last_row = last_row;
  // Needs the gap fields set above, since set_tracked compares with the cursor and adds the gap
  // length.
  set_tracked(s, start_field, 0, false);
  set_tracked(s, end_field, text_length(s), true);
  return true;
}

void move_gap(edit_state& s, text_offset offset) {
  const std::uint32_t gap = gap_length(s);
  std::uint8_t* const bytes = s.work.get();
  if (offset < cursor(s)) {
    const std::uint32_t n = cursor(s) - offset;
    // The ranges overlap when n exceeds the gap length, hence memmove. With a gap of 10 to 20 and
    // offset 7, bytes 7 to 9 go to 17 to 19 and the gap becomes 7 to 17.
    std::memmove(bytes + (s.gap_end - n).value, bytes + offset, n);
    for (tracked t : all_tracked) {
      buffer_index& i = s.*t.index;
      // Compares with the old gap_start, so the gap fields change only after the loop. An index
      // equal to it names the cursor and moves to the old gap_end, the same text offset.
      if (i != no_index && !(s.*t.after) && i >= buffer_index(offset) && i <= s.gap_start) {
        i = i + gap;
        s.*t.after = true;
      }
    }
    s.gap_start = buffer_index(offset);
    s.gap_end = s.gap_end - n;
  } else if (offset > cursor(s)) {
    const std::uint32_t n = offset - cursor(s);
    std::memmove(bytes + s.gap_start.value, bytes + s.gap_end.value, n);
    for (tracked t : all_tracked) {
      buffer_index& i = s.*t.index;
      if (i != no_index && s.*t.after && i >= s.gap_end && i < s.gap_end + n) {
        i = i - gap;
        s.*t.after = false;
      }
    }
    s.gap_start = s.gap_start + n;
    s.gap_end = s.gap_end + n;
  }
}

void insert_at_gap(edit_state& s, std::string_view bytes) {
  // Told first, while the cursor still has its offset from before the change.
  if (s.listener) s.listener->inserted(cursor(s), bytes);
  std::memcpy(s.work.get() + s.gap_start.value, bytes.data(), bytes.size());
  s.gap_start = s.gap_start + static_cast<std::uint32_t>(bytes.size());
}

void delete_after_gap(edit_state& s, std::uint32_t n) {
  if (s.listener)
    s.listener->deleted(cursor(s), std::string_view(reinterpret_cast<const char*>(s.work.get()) + s.gap_end.value, n));
  s.gap_end = s.gap_end + n;
  for (tracked t : all_tracked) {
    buffer_index& i = s.*t.index;
    // An index inside the deleted characters moves to the first one left: with a gap of 10 to 20
    // and n = 5, index 22 becomes 25, offset 10.
    if (i != no_index && s.*t.after && i < s.gap_end) i = s.gap_end;
  }
}

text_offset mark_offset(const edit_state& s) { return tracked_offset(s, mark_field); }
text_offset change_start_offset(const edit_state& s) { return tracked_offset(s, start_field); }
text_offset change_end_offset(const edit_state& s) { return tracked_offset(s, end_field); }

void set_mark(edit_state& s, text_offset offset) { set_tracked(s, mark_field, offset, true); }

void lower_change_start(edit_state& s, text_offset offset) {
  const text_offset now = change_start_offset(s);
  if (now == no_position || offset < now) set_tracked(s, start_field, offset, false);
}

void raise_change_end(edit_state& s, text_offset offset) {
  const text_offset now = change_end_offset(s);
  // The test for unset is needed here, as no offset is greater than no_position. Naming the
  // character after the gap lets the end move along with typing: at cursor 10, three inserted
  // bytes make it 13, while change_start stays 10.
  if (now == no_position || offset > now) set_tracked(s, end_field, offset, true);
}

void clear_changes(edit_state& s) {
  s.change_start = no_index;
  s.change_end = no_index;
  s.start_after_gap = false;
  s.end_after_gap = false;
  s.break_changes = 0;
}

text_offset line_start_of(const edit_state& s, text_offset offset) {
  text_offset start = offset;
  while (start > 0 && !is_break(char_at(s, start - 1))) --start;
  // Whole widths are counted from the last break: with width 78, offset 200 in an unbroken run
  // from 0 belongs to the line at 156.
  return start + (offset - start) / s.text_width * s.text_width;
}

text_offset next_line_start(const edit_state& s, text_offset start) {
  const text_offset len = text_length(s);
  for (text_offset p = start;; ++p) {
    // The width is tested before the end and the break, in step with line_start_of: 78 characters
    // and then a break put the break on a line of its own.
    if (p - start == s.text_width) return p;
    if (p == len) return no_position;
    if (is_break(char_at(s, p))) return p + 1;
  }
}

std::uint16_t last_column(const edit_state& s, text_offset start) {
  const text_offset len = text_length(s);
  for (text_offset p = start;; ++p) {
    if (p - start == s.text_width) return static_cast<std::uint16_t>(s.text_width - 1);
    if (p == len || is_break(char_at(s, p))) return static_cast<std::uint16_t>(p - start);
  }
}

std::string raw_text(const edit_state& s) {
  std::string out;
  out.reserve(text_length(s));
  const char* const bytes = reinterpret_cast<const char*>(s.work.get());
  out.append(bytes, s.gap_start.value);
  out.append(bytes + s.gap_end.value, s.text_end - s.gap_end);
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
