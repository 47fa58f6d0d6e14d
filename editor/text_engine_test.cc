/*
 * Runs the editing operations on an in-memory `edit_state` and compares text, cursor, wrapping and
 * change fields with expected values, without drawing a window. The table test and the short named
 * tests start from `make_state`, run a few operations and look at the outcome. The random test
 * runs the same calls beside a `text_model` and compares text, clipboard and cursor after each
 * step, working out the display lines from the raw bytes. It also plays the window's part: it
 * keeps the first visible line and the rows last drawn, and checks them against the change fields
 * before clearing those. Order matters: the state is loaded and wrapped first, and the change
 * fields are cleared before the operation under test.
 */
#include "editor/text_engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "editor/recording_library.h"
#include "editor/text_model_for_tests.h"

namespace dov::kwil {
namespace {

// Buffer size, not text length: one position stays unused, so such a state holds 65499 characters.
// That is far above the table's texts, which keeps `text_full` out of cases that are not about it.
constexpr text_offset default_limit = 65500;

// Loading leaves the cursor at the end of the text, and `rewrap` relies on that to wrap the whole
// text; after `text_top` it would stop within the first paragraph. The load is checked with EXPECT
// because the ASSERT macros need a function returning void.
edit_state make_state(library& lib, const std::string& text, text_offset limit = default_limit,
                      std::uint16_t last_row = 19) {
  edit_state s;
  EXPECT_TRUE(load_work_buffer(s, lib.allocate(limit), limit, text, last_row));
  // As the window enters: wrap everything, then go to the top.
  rewrap(s);
  text_top(s);
  // Loading marks the whole text as changed. Without this, cases that expect `no_position` would
  // see the load instead of their own operation.
  clear_changes(s);
  return s;
}

// The display lines as lengths, each followed by how it ends: '~' soft
// break, '|' hard break, '+' the width; the last line has no mark.
std::string layout(const edit_state& s) {
  std::string out;
  const text_offset len = text_length(s);
  text_offset start = 0;
  for (;;) {
    const text_offset next = next_line_start(s, start);
    if (!out.empty()) out += ' ';
    // The last line has no next start, so the loop ends here. A text ending in a break still has
    // an empty last line: "ab\n" gives "2| 0".
    if (next == no_position) {
      out += std::to_string(len - start);
      return out;
    }
    const std::uint8_t last = char_at(s, next - 1);
    if (last == soft_break) {
      out += std::to_string(next - 1 - start) + "~";
    } else if (last == hard_break) {
      out += std::to_string(next - 1 - start) + "|";
    } else {
      // The byte before `next` belongs to the line here, so nothing is subtracted: 100 letters
      // give 78 - 0 = "78+", then "22".
      out += std::to_string(next - start) + "+";
    }
    start = next;
  }
}

// 40 words "abcd" with blanks and a final "." : 200 characters.
std::string paragraph200() {
  // 40 * 4 letters + 39 blanks + "." = 200. Fifteen words take 74 columns and their blank at
  // offset 74 becomes the soft break; the next line runs from 75 to a break at 149, and ten words
  // with the "." leave 50. Hence "74~ 74~ 50".
  std::string p;
  for (int i = 0; i < 40; ++i) p += i ? " abcd" : "abcd";
  return p + ".";
}

// A refused character ends this function but not the calling test, which goes on to its own
// comparisons.
void type(edit_state& s, const std::string& text) {
  for (char c : text) ASSERT_EQ(insert_char(s, static_cast<std::uint8_t>(c)), engine_result::done);
}

// Each run must succeed, so a count that goes past the end of the text fails here. From the top, n
// runs of `char_right` put the cursor at offset n, since a break counts as one character.
void repeat(int n, const std::function<engine_result()>& op) {
  for (int i = 0; i < n; ++i) ASSERT_EQ(op(), engine_result::done);
}

// One row of the table: a starting text, the operation, and the state expected afterwards. The
// last three fields are what a redraw would read; `no_position` in both offsets means that the
// operation left nothing to redraw.
struct engine_case {
  const char* name;
  std::string text;                             // loaded, wrapped, cursor at the top
  std::function<void(edit_state&, library&)> before;  // moves before the change fields are cleared
  std::function<engine_result(edit_state&, library&)> op;  // the operation looked at
  engine_result result;
  std::string plain;                            // text with soft breaks as blanks
  // Left empty for texts whose lines are too many to list; the layout check is then skipped.
  std::string lines;                            // layout()
  std::int32_t row;
  std::uint16_t column;
  text_offset change_start;
  text_offset change_end;
  // Counts breaks, not display lines: typing that leaves two soft breaks gives 2, a typed hard
  // break gives 1, and soft breaks that merely move give 0. A line ended by the width adds
  // nothing.
  std::int32_t break_changes;
};

TEST(text_engine, cases) {
  const std::string p200 = paragraph200();
  // Without the blank at 74 the joined word "abcdabcd" would fill columns 70 to 77 and leave no
  // column for its break, so it moves down. That gives 14 words = 69, then 8 + 13 * 5 = 73, then
  // 199 - 70 - 74 = 55.
  std::string joined = p200;
  joined.erase(74, 1);
  const std::string two = p200 + "\nsecond line";
  const std::string word100(100, 'x');
  // The final "\n" makes a 61st, empty display line, which is why `text_bottom` ends at column 0.
  std::string sixty_lines;
  for (int i = 0; i < 60; ++i) sixty_lines += "line " + std::to_string(i) + "\n";
  // Ten characters fill a buffer of size 11, so the gap is empty from the start.
  const std::string full(10, 'a');
  // The 78 letters end their line by width, so the hard break stands alone on a second line.
  // Deleting one letter brings the break up to column 77 and removes that line while
  // `break_changes` stays 0, so `change_end` has to reach the end of the text, 77 + 1 + 3 = 81,
  // for the lines below to be redrawn.
  const std::string word78 = std::string(78, 'x') + "\nfoo";

  const engine_case cases[] = {
      {"200-character paragraph typed in one go", "", nullptr,
       [&](edit_state& s, library&) { type(s, p200); return engine_result::done; }, engine_result::done, p200, "74~ 74~ 50", 2, 50,
       0, 200, 2},
      {"100-character word shows as 78 + 22", "", nullptr,
       [&](edit_state& s, library&) { type(s, word100); return engine_result::done; }, engine_result::done, word100, "78+ 22", 1, 22,
       0, 100, 0},
      {"deleting the blank that holds a soft break re-wraps",
       p200, [](edit_state& s, library&) { line_end(s); },
       [](edit_state& s, library& lib) { return delete_char(s, lib); }, engine_result::done, joined,
       "69~ 73~ 55", 1, 4, 69, 199, 0},
      {"inserting in the first line moves words down in that paragraph only", two, nullptr,
       [](edit_state& s, library&) { type(s, "zzzz"); return engine_result::done; }, engine_result::done, "zzzz" + two,
       "73~ 74~ 55| 11", 0, 4, 0, 205, 0},
      {"an insert that fits stops at the soft break already in place", two, nullptr,
       [](edit_state& s, library&) { return insert_char(s, 'z'); }, engine_result::done, "z" + two,
       "75~ 74~ 50| 11", 0, 1, 0, 76, 0},
      {"deleting in a line one word fills takes a line away: drawn to the end", word78, nullptr,
       [](edit_state& s, library& lib) { return delete_char(s, lib); }, engine_result::done,
       std::string(77, 'x') + "\nfoo", "77| 3", 0, 0, 0, 81, 0},
      {"inserting a hard break splits the line", "one two three",
       [](edit_state& s, library&) { repeat(4, [&] { return char_right(s); }); },
       [](edit_state& s, library&) { return insert_char(s, hard_break); }, engine_result::done, "one \ntwo three",
       "4| 9", 1, 0, 4, 14, 1},
      {"page_down in mid-window goes to the bottom row", sixty_lines,
       [](edit_state& s, library&) { repeat(10, [&] { return line_down(s); }); },
       [](edit_state& s, library&) { return page_down(s); }, engine_result::done, sixty_lines,
       "", 19, 0, no_position, no_position, 0},
      {"page_down from the bottom row moves one page", sixty_lines,
       [](edit_state& s, library&) { repeat(10, [&] { return line_down(s); }); page_down(s); },
       [](edit_state& s, library&) { return page_down(s); }, engine_result::done, sixty_lines,
       "", 38, 0, no_position, no_position, 0},
      {"page_up on the top row", sixty_lines, nullptr,
       [](edit_state& s, library&) { return page_up(s); }, engine_result::cannot_move, sixty_lines, "", 0, 0,
       no_position, no_position, 0},
      {"word_left at a word's first character goes to the previous word", "one two three",
       [](edit_state& s, library&) { repeat(8, [&] { return char_right(s); }); },
       [](edit_state& s, library&) { return word_left(s); }, engine_result::done, "one two three", "13", 0, 4,
       no_position, no_position, 0},
      {"word_left inside a word goes to its start", "one two three",
       [](edit_state& s, library&) { repeat(10, [&] { return char_right(s); }); },
       [](edit_state& s, library&) { return word_left(s); }, engine_result::done, "one two three", "13", 0, 8,
       no_position, no_position, 0},
      {"word_left over a hard break", "one\n  two",
       [](edit_state& s, library&) { repeat(6, [&] { return char_right(s); }); },
       [](edit_state& s, library&) { return word_left(s); }, engine_result::done, "one\n  two", "3| 5", 0, 0,
       no_position, no_position, 0},
      {"word_right to the next word", "one  two", nullptr,
       [](edit_state& s, library&) { return word_right(s); }, engine_result::done, "one  two", "8", 0, 5,
       no_position, no_position, 0},
      {"char_left from column 0 after a width-ended line", word100,
       [](edit_state& s, library&) { line_down(s); },
       [](edit_state& s, library&) { return char_left(s); }, engine_result::done, word100, "78+ 22", 0, 77,
       no_position, no_position, 0},
      {"char_right at column 77 of a long word", word100,
       [](edit_state& s, library&) { line_end(s); },
       [](edit_state& s, library&) { return char_right(s); }, engine_result::done, word100, "78+ 22", 1, 0,
       no_position, no_position, 0},
      {"line_end on the last line goes to the end of the text", p200,
       [](edit_state& s, library&) { line_down(s); line_down(s); },
       [](edit_state& s, library&) { return line_end(s); }, engine_result::done, p200, "74~ 74~ 50", 2, 50,
       no_position, no_position, 0},
      {"line_down on the last line cannot move", p200,
       [](edit_state& s, library&) { line_down(s); line_down(s); },
       [](edit_state& s, library&) { return line_down(s); }, engine_result::cannot_move, p200, "74~ 74~ 50", 2, 0,
       no_position, no_position, 0},
      {"line_up keeps the wanted column on a shorter line", "ab\nabcdef",
       [](edit_state& s, library&) { line_down(s); line_end(s); },
       [](edit_state& s, library&) { return line_up(s); }, engine_result::done, "ab\nabcdef", "2| 6", 0, 2,
       no_position, no_position, 0},
      {"text_bottom puts the row beyond the window", sixty_lines, nullptr,
       [](edit_state& s, library&) { return text_bottom(s); }, engine_result::done, sixty_lines, "", 20, 0,
       no_position, no_position, 0},
      {"inserting into a full buffer is refused", full, nullptr,
       [](edit_state& s, library&) { return insert_char(s, 'b'); }, engine_result::text_full, full, "10", 0, 0,
       no_position, no_position, 0},
      {"deleting at the end of the text finds nothing", "ab",
       [](edit_state& s, library&) { text_bottom(s); },
       [](edit_state& s, library& lib) { return delete_char(s, lib); }, engine_result::nothing_to_delete, "ab", "2", 20, 2,
       no_position, no_position, 0},
      {"typing while marking is refused", "ab",
       [](edit_state& s, library&) { toggle_mark(s); },
       [](edit_state& s, library&) { return insert_char(s, 'x'); }, engine_result::block_marked, "ab", "2", 0, 0,
       no_position, no_position, 0},
      {"cutting an empty block is refused", "ab",
       [](edit_state& s, library&) { toggle_mark(s); },
       [](edit_state& s, library& lib) { return cut_block(s, lib); }, engine_result::no_block, "ab", "2", 0, 0,
       no_position, no_position, 0},
      {"pasting an empty clipboard is refused", "ab", nullptr,
       [](edit_state& s, library& lib) { return paste_clipboard(s, lib); }, engine_result::clipboard_empty, "ab", "2", 0, 0,
       no_position, no_position, 0},
      {"pasting while marking is refused", "ab",
       [](edit_state& s, library&) { toggle_mark(s); },
       [](edit_state& s, library& lib) { return paste_clipboard(s, lib); }, engine_result::block_marked, "ab", "2", 0, 0,
       no_position, no_position, 0},
      {"a paste starts the change at the cursor", "ab",
       [](edit_state& s, library& lib) { toggle_mark(s); char_right(s); cut_block(s, lib); },
       [](edit_state& s, library& lib) {
         // The setup has cut "a", leaving "b". This gives "xb" with a change already recorded at
         // 0; the paste at 0 then makes "axb", and the change must run from 0 to 3.
         insert_char(s, 'x');
         char_left(s);
         return paste_clipboard(s, lib);
       }, engine_result::done, "axb", "3", 0, 1, 0, 3, 0},
      {"a block cut backwards puts the cursor where it began", "alpha beta gamma",
       [](edit_state& s, library&) {
         // Marking starts at offset 6 and `word_right` goes to 11, so the cut takes the five
         // characters of "beta ". The cursor returns to 6 and the text shrinks from 16 to 11.
         repeat(6, [&] { return char_right(s); });
         toggle_mark(s);
         word_right(s);
       },
       [](edit_state& s, library& lib) { return cut_block(s, lib); }, engine_result::done, "alpha gamma", "11", 0,
       6, 6, 11, 0},
  };
  for (const engine_case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new library for each case keeps one case's clipboard from reaching the next; the
    // empty-clipboard case depends on this.
    recording_library lib;
    edit_state s = make_state(lib, c.text, c.text == full ? 11 : default_limit);
    if (c.before) c.before(s, lib);
    // The setup may itself have edited the text, as the cut before the paste case does, so the
    // change fields are emptied again.
    clear_changes(s);
    EXPECT_EQ(c.op(s, lib), c.result);
    EXPECT_EQ(plain_text(s), c.plain);
    if (!c.lines.empty()) {
      EXPECT_EQ(layout(s), c.lines);
    }
    EXPECT_EQ(s.row, c.row);
    EXPECT_EQ(s.column, c.column);
    // `line_start` is kept up to date by the operations; here it is compared with a start looked
    // up afresh from the text.
    EXPECT_EQ(s.line_start, line_start_of(s, cursor(s)));
    EXPECT_EQ(change_start_offset(s), c.change_start);
    EXPECT_EQ(change_end_offset(s), c.change_end);
    EXPECT_EQ(s.break_changes, c.break_changes);
  }
}

TEST(text_engine, cut_and_paste_twice_inserts_the_block_twice) {
  recording_library lib;
  edit_state s = make_state(lib, "alpha beta gamma");
  repeat(6, [&] { return char_right(s); });
  toggle_mark(s);
  word_right(s);
  ASSERT_EQ(cut_block(s, lib), engine_result::done);
  EXPECT_FALSE(s.mark_on);
  EXPECT_EQ(lib.clipboard().view(), "beta ");
  ASSERT_EQ(paste_clipboard(s, lib), engine_result::done);
  // The second paste works because the first leaves the clipboard as it was. The cursor moves past
  // each copy: 6 + 5 + 5 = 16.
  ASSERT_EQ(paste_clipboard(s, lib), engine_result::done);
  EXPECT_EQ(plain_text(s), "alpha beta beta gamma");
  EXPECT_EQ(cursor(s), 16u);
  EXPECT_EQ(s.column, 16);
  EXPECT_EQ(lib.clipboard().view(), "beta ");
}

TEST(text_engine, cut_block_keeps_soft_breaks_and_paste_rewraps) {
  recording_library lib;
  const std::string p200 = paragraph200();
  edit_state s = make_state(lib, p200);
  // Offset 70 is the last word of the first line. Ten steps take in its four letters, the soft
  // break at 74 and "abcd " from 75 to 79.
  repeat(70, [&] { return char_right(s); });
  toggle_mark(s);
  repeat(10, [&] { return char_right(s); });
  EXPECT_EQ(delete_char(s, lib), engine_result::done);  // delete while marking cuts
  // The soft break travels as its own byte, not as a blank, so a paste has to wrap the text again.
  EXPECT_EQ(lib.clipboard().view(), "abcd\rabcd ");
  text_bottom(s);
  ASSERT_EQ(paste_clipboard(s, lib), engine_result::done);
  std::string expected = p200;
  // 200 - 10 leaves 190 characters, with 40 on the last line; the ten pasted ones bring it back to
  // 50.
  expected.erase(70, 10);
  expected += "abcd abcd ";
  EXPECT_EQ(plain_text(s), expected);
  // The pasted soft break turns back into a blank: the last line has room.
  EXPECT_EQ(layout(s), "74~ 74~ 50");
}

TEST(text_engine, cut_without_memory_changes_nothing) {
  recording_library lib;
  edit_state s = make_state(lib, "alpha beta");
  toggle_mark(s);
  word_right(s);
  // Set after `make_state`, because the work buffer comes from the same library and has to be
  // allocated first.
  lib.max_allocation = 0;
  EXPECT_EQ(cut_block(s, lib), engine_result::no_clipboard_memory);
  EXPECT_TRUE(s.mark_on);
  EXPECT_EQ(plain_text(s), "alpha beta");
  EXPECT_TRUE(lib.clipboard().empty());
}

TEST(text_engine, paste_longer_than_the_gap_gives_minus_2) {
  recording_library lib;
  // Size 9 holds 8 characters. With a single word, `word_right` goes to the end of the text, so
  // all six characters are cut. The first paste leaves room for two, and the second, needing six,
  // is refused whole.
  edit_state s = make_state(lib, "abcdef", 9);
  toggle_mark(s);
  word_right(s);
  ASSERT_EQ(cut_block(s, lib), engine_result::done);
  ASSERT_EQ(paste_clipboard(s, lib), engine_result::done);  // 6 of 8 characters
  EXPECT_EQ(paste_clipboard(s, lib), engine_result::text_full);
  EXPECT_EQ(plain_text(s), "abcdef");
}

TEST(text_engine, mark_and_changes_follow_their_characters_when_the_gap_moves) {
  recording_library lib;
  edit_state s = make_state(lib, "0123456789");
  repeat(5, [&] { return char_right(s); });
  toggle_mark(s);
  EXPECT_EQ(mark_offset(s), 5u);
  // The mark is on the character under the cursor, and that character is the first one behind the
  // gap.
  EXPECT_TRUE(s.mark_after_gap);
  text_top(s);
  EXPECT_EQ(mark_offset(s), 5u);
  text_bottom(s);
  EXPECT_EQ(mark_offset(s), 5u);
  // With the cursor at the end, the marked character has moved to the front of the gap; its offset
  // stays 5 although its place in the buffer changed.
  EXPECT_FALSE(s.mark_after_gap);
  // Marking has to stop first, since `insert_char` refuses while a block is marked.
  toggle_mark(s);
  text_top(s);
  insert_char(s, 'x');  // change_start at 0, change_end at the end
  EXPECT_EQ(change_start_offset(s), 0u);
  EXPECT_EQ(change_end_offset(s), 11u);
  text_bottom(s);
  EXPECT_EQ(change_start_offset(s), 0u);
  EXPECT_EQ(change_end_offset(s), 11u);
  // The end of the change is the end of the text, not a character, so it stays behind the gap even
  // when the cursor reaches it.
  EXPECT_TRUE(s.end_after_gap);
}

TEST(text_engine, starts_again_on_its_own_work_buffer) {
  recording_library lib;
  edit_state s = make_state(lib, "changed text", 20);
  const std::uint8_t* buffer = s.work.get();
  // The state hands over its own buffer, so the pointer was saved beforehand to show that the same
  // memory is used again.
  ASSERT_TRUE(load_work_buffer(s, std::move(s.work), 20, "original", 5));
  EXPECT_EQ(s.work.get(), buffer);
  EXPECT_EQ(raw_text(s), "original");
  EXPECT_EQ(cursor(s), 8u);
  // 20 - 1 usable positions less the 8 characters loaded leave 11.
  EXPECT_EQ(gap_length(s), 11u);
  // The first redraw draws the whole text.
  EXPECT_EQ(change_start_offset(s), 0u);
  EXPECT_EQ(change_end_offset(s), 8u);
  EXPECT_EQ(s.last_row, 5);
}

// Random operations on random texts against a plain model of the text.
class engine_model {
 public:
  // The seed fixes the whole sequence of picks, so a failing seed named in the trace can be run
  // again with the same build.
  explicit engine_model(std::uint32_t seed) : rng_(seed) {}

  std::string random_text() {
    std::string t;
    const int words = pick(0, 120);
    for (int i = 0; i < words; ++i) {
      const int kind = pick(0, 30);
      // Kind 0 adds an extra hard break, which makes empty lines likely. Kind 1 adds a word of 70
      // to 170 letters, around and beyond the 78-column width, so that lines ended by the width
      // come up as well.
      if (kind == 0) t += '\n';
      else if (kind == 1) t += std::string(pick(70, 170), 'w');
      else t += std::string(pick(1, 12), static_cast<char>('a' + pick(0, 25)));
      t += pick(0, 8) == 0 ? '\n' : ' ';
    }
    return t;
  }

  // Both bounds are included, so `pick(0, 30)` has 31 outcomes.
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  std::mt19937 rng_;
};

// The display lines worked out from the bytes alone, independently of the
// engine: a line ends after a break or after 78 characters without one.
struct display_line {
  text_offset start;
  std::string shown;  // its characters, the break left out
  bool by_width;      // ended by the width, not by a break
};
std::vector<display_line> display_lines(const std::string& raw) {
  std::vector<display_line> out{{0, "", false}};
  for (text_offset p = 0; p < raw.size(); ++p) {
    const auto c = static_cast<std::uint8_t>(raw[p]);
    if (is_break(c)) {
      out.push_back({p + 1, "", false});
      continue;
    }
    out.back().shown += raw[p];
    // The next line opens at once, before the following byte is seen. A break right after 78
    // letters therefore ends an empty line of its own: 78 letters, "\n" and "foo" give starts 0,
    // 78 and 79.
    if (out.back().shown.size() == default_text_width) {
      out.back().by_width = true;
      out.push_back({p + 1, "", false});
    }
  }
  return out;
}

// The index of the display line that holds text offset `at`.
std::int32_t line_of(const std::vector<display_line>& lines, text_offset at) {
  std::int32_t n = 0;
  while (n + 1 < static_cast<std::int32_t>(lines.size()) && lines[n + 1].start <= at) ++n;
  return n;
}

void check_invariants(const edit_state& s, const std::string& model) {
  // Soft breaks stand only where the model has blanks.
  ASSERT_EQ(plain_text(s), model);
  ASSERT_LE(s.gap_start, s.gap_end);
  // The end of the text has a fixed place in the buffer; edits and cursor moves change the gap
  // before it.
  ASSERT_EQ(s.text_end, buffer_index(s.work_size - 1));
  const std::vector<display_line> lines = display_lines(raw_text(s));
  const display_line& here = lines[line_of(lines, cursor(s))];
  ASSERT_EQ(s.line_start, here.start);
  // Each character takes one column, so the column is a plain difference of offsets.
  ASSERT_EQ(s.column, cursor(s) - here.start);
  // Every line fits in 78 columns: one the width ended is a single word
  // (a blank in it would have become a soft break).
  for (const display_line& l : lines) {
    if (l.by_width) {
      ASSERT_EQ(l.shown.find(' '), std::string::npos) << l.start;
    }
  }
}

// The window's rows as a redraw leaves them, padded with blanks (empty
// above and below the text: text_bottom on a short text puts its top above the first line).
std::vector<std::string> window_rows(const edit_state& s, std::int32_t top) {
  const std::vector<display_line> lines = display_lines(raw_text(s));
  std::vector<std::string> rows(s.last_row + 1, std::string(s.text_width, ' '));
  for (std::int32_t r = 0; r <= s.last_row; ++r) {
    if (top + r >= 0 && top + r < static_cast<std::int32_t>(lines.size())) {
      // Replaces as many blanks as the line has characters, so the row keeps its full width and
      // rows can be compared as strings.
      rows[r].replace(0, lines[top + r].shown.size(), lines[top + r].shown);
    }
  }
  return rows;
}

// A redraw after text changes draws only from the row of change_start
// (at its column) to the row of change_end, or to the last row when
// break_changes is set: every other cell must already be right.
void check_redraw_covers_changes(const edit_state& s, std::int32_t top,
                                 const std::vector<std::string>& drawn) {
  const std::vector<display_line> lines = display_lines(raw_text(s));
  const std::vector<std::string> now = window_rows(s, top);
  const text_offset cs = change_start_offset(s), ce = change_end_offset(s);
  // These values describe an empty range: with no change recorded, each row is compared whole.
  std::int32_t first = s.last_row + 1, last = -1, from_column = 0;
  if (cs != no_position && line_of(lines, cs) - top >= 0 && line_of(lines, cs) - top <= s.last_row) {
    first = line_of(lines, cs) - top;
    from_column = static_cast<std::int32_t>(cs - lines[line_of(lines, cs)].start);
  } else if (cs != no_position || ce != no_position) {
    // The change starts outside the window, or only its end is known, so drawing begins at the top
    // row and column 0.
    first = 0;
  }
  // A changed number of breaks shifts the lines below, so the redraw has to go on to the bottom
  // row whatever `change_end` says.
  if (s.break_changes != 0) {
    last = s.last_row;
  } else if (ce != no_position) {
    last = line_of(lines, ce) - top;
  }
  for (std::int32_t r = 0; r <= s.last_row; ++r) {
    if (top + r >= static_cast<std::int32_t>(lines.size())) break;  // blanked below the text
    // Rows after the first and up to the last are drawn in full, so their old content does not
    // matter.
    if (r > first && r <= last) continue;
    if (r == first && r <= last) {
      // The redraw starts at `from_column`, so the cells to its left must already be right.
      ASSERT_EQ(now[r].substr(0, from_column), drawn[r].substr(0, from_column)) << "row " << r;
    } else {
      ASSERT_EQ(now[r], drawn[r]) << "row " << r;
    }
  }
}

TEST(text_engine, random_operations_keep_the_invariants) {
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    engine_model m(seed);
    recording_library lib;
    text_model model{m.random_text()};
    // One position stays unused, so the gap starts with 0 to 199 free characters. Small gaps make
    // refused inserts and pastes part of the run.
    const text_offset limit = static_cast<text_offset>(model.text.size()) + m.pick(1, 200);
    edit_state s = make_state(lib, model.text, limit, static_cast<std::uint16_t>(m.pick(0, 22)));
    auto line_index = [&] { return line_of(display_lines(raw_text(s)), cursor(s)); };
    // `row` counts from the window's first line and may leave the window between redraws. Moves
    // change `row` while `top` stays, so line index minus `row` has to remain equal to `top`; this
    // is checked after each step.
    std::int32_t top = line_index() - s.row;  // the window's first line
    std::vector<std::string> drawn = window_rows(s, top);
    bool redraw_all = false;  // a move scrolled, or marking or text_top/bottom ran
    for (int step = 0; step < 1500; ++step) {
      // The model needs the cursor as it was before the operation, because edits move it.
      const text_offset at = cursor(s);
      const int op = m.pick(0, 24);
      engine_result r = engine_result::done;
      switch (op) {
        case 0: case 1: case 2: case 3: case 4: {
          const int k = m.pick(0, 12);
          // Of 13 outcomes one is a hard break, three are blanks and nine are letters, which gives
          // short words and frequent chances to wrap.
          const std::uint8_t c = k == 0 ? hard_break : k < 4 ? blank : 'a' + m.pick(0, 25);
          r = insert_char(s, c);
          if (r == engine_result::done) model.insert_char(at, static_cast<char>(c));
          break;
        }
        case 5: case 6: {
          // Read before the call, since a successful cut ends marking; the model uses it to choose
          // between cutting and deleting one character.
          const bool marking = s.mark_on;
          r = delete_char(s, lib);
          if (r == engine_result::done) model.delete_char(at, marking);
          break;
        }
        case 7: r = char_left(s); break;
        case 8: r = char_right(s); break;
        case 9: r = line_up(s); break;
        case 10: r = line_down(s); break;
        case 11: r = line_home(s); break;
        case 12: r = line_end(s); break;
        case 13: r = word_left(s); break;
        case 14: r = word_right(s); break;
        case 15: r = page_up(s); break;
        case 16: r = page_down(s); break;
        case 17:
          r = text_top(s);
          if (r == engine_result::done) top = 0;
          redraw_all = true;
          break;
        case 18:
          r = text_bottom(s);
          // `text_bottom` picks a row beyond the window instead of counting the lines crossed, so
          // the first line has to be worked out again.
          if (r == engine_result::done) top = line_index() - s.row;
          redraw_all = true;
          break;
        case 19:
          // Runs before the engine's toggle, so the model gets the marking state that is about to
          // be reversed.
          model.toggle_mark(at, s.mark_on);
          r = toggle_mark(s);
          redraw_all = true;
          break;
        case 20: {
          r = cut_block(s, lib);
          if (r == engine_result::done) model.cut_block(at);
          break;
        }
        case 21: case 22:
          r = paste_clipboard(s, lib);
          if (r == engine_result::done) model.paste_clipboard(at);
          break;
        default: {
          // A redraw: the window scrolls the cursor's line into view.
          if (!redraw_all && !s.mark_on && s.row >= 0 && s.row <= s.last_row) {
            ASSERT_NO_FATAL_FAILURE(check_redraw_covers_changes(s, top, drawn)) << "step " << step;
          }
          if (s.row < 0) { top += s.row; s.row = 0; }
          // With `last_row` 19 and `row` 38, `top` moves down by 19 and `row` becomes 19; their
          // sum, the cursor's line, is unchanged.
          if (s.row > s.last_row) { top += s.row - s.last_row; s.row = s.last_row; }
          clear_changes(s);
          // Taken after scrolling, so the next comparison starts from the rows this redraw would
          // leave on screen.
          drawn = window_rows(s, top);
          redraw_all = false;
          break;
        }
      }
      // Compared after each step, not just after cuts, so an operation that disturbs the clipboard
      // is caught where it happens.
      ASSERT_EQ(clipboard_as_model(lib.clipboard()), model.clip) << "op " << op;
      ASSERT_NO_FATAL_FAILURE(check_invariants(s, model.text)) << "op " << op << " step " << step;
      ASSERT_EQ(line_index() - s.row, top) << "op " << op << " step " << step;
    }
  }
}

}  // namespace
}  // namespace dov::kwil
