// The writer's bytes fed to libvterm, a terminal emulator in-process: the
// emulated screen must hold exactly the cells, colours, blink and cursor.
#include "platform/terminal_writer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <string>

#include "platform/cp437.h"

namespace dov::terminal {
namespace {

class emulator {
 public:
  emulator(int rows, int cols) : rows_(rows), cols_(cols), vt_(vterm_new(rows, cols)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = &emulator::on_prop;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
  }
  ~emulator() { vterm_free(vt_); }
  emulator(const emulator&) = delete;
  emulator& operator=(const emulator&) = delete;

  void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  VTermScreenCell cell(int row, int col) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
    return c;
  }
  VTermPos cursor() const {
    VTermPos p{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
    return p;
  }
  bool cursor_visible() const { return cursor_visible_; }
  int rows() const { return rows_; }
  int cols() const { return cols_; }

 private:
  static int on_prop(VTermProp prop, VTermValue* val, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<emulator*>(user)->cursor_visible_ = val->boolean;
    return 1;
  }

  int rows_, cols_;
  VTerm* vt_;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  bool cursor_visible_ = true;
};

int ansi(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

// Every cell of the emulator inside both sizes matches the image.
void expect_shows(const emulator& term, const video_image& image) {
  for (int r = 0; r < std::min(term.rows(), image.rows); ++r) {
    for (int c = 0; c < std::min(term.cols(), image.columns); ++c) {
      const screen::cell want = image.at(r, c);
      const VTermScreenCell got = term.cell(r, c);
      const char32_t glyph = cp437::glyph_codepoints[want.ch];
      const char32_t shown = got.chars[0] == 0 ? U' ' : got.chars[0];
      ASSERT_EQ(shown, glyph) << "row " << r << " col " << c;
      ASSERT_EQ(got.width, 1) << "row " << r << " col " << c;
      ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&got.fg)) << "row " << r << " col " << c;
      ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&got.bg)) << "row " << r << " col " << c;
      ASSERT_EQ(got.fg.indexed.idx, ansi(want.attr & 7) + (want.attr & 8)) << "row " << r << " col " << c;
      ASSERT_EQ(got.bg.indexed.idx, ansi((want.attr >> 4) & 7)) << "row " << r << " col " << c;
      ASSERT_EQ(got.attrs.blink, (want.attr & 0x80) ? 1u : 0u) << "row " << r << " col " << c;
    }
  }
}

video_image blank(int rows) {
  video_image image;
  image.rows = rows;
  image.cells.assign(static_cast<std::size_t>(rows * 80), screen::cell{});
  return image;
}

// Every byte in every attribute somewhere on the screen.
video_image busy(int rows) {
  video_image image = blank(rows);
  for (std::size_t i = 0; i < image.cells.size(); ++i)
    image.cells[i] = screen::cell{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 7 / 3)};
  image.cursor_row = rows - 3;
  image.cursor_col = 17;
  return image;
}

TEST(TerminalWriter, FullPaintShowsEveryCellColourAndBlink) {
  for (int rows : {25, 50}) {
    emulator term(rows, 80);
    term.feed("junk left by the shell\r\n\x1b[31mmore junk");
    const video_image image = busy(rows);
    term.feed(render(nullptr, image, rows, 80));
    expect_shows(term, image);
    EXPECT_EQ(term.cursor().row, rows - 3);
    EXPECT_EQ(term.cursor().col, 17);
    EXPECT_TRUE(term.cursor_visible());
  }
}

TEST(TerminalWriter, DiffWritesOnlyWhatChanged) {
  emulator term(25, 80);
  video_image before = busy(25);
  term.feed(render(nullptr, before, 25, 80));

  video_image after = before;
  after.cells[0] = {0xC9, 0x1F};
  after.cells[79] = {0xBB, 0x9E};              // last column: no wrap, no scroll
  after.cells[24 * 80 + 79] = {'X', 0x4F};     // bottom-right corner
  after.cells[12 * 80 + 40] = {0x01, 0x87};
  after.cursor_row = 0;
  after.cursor_col = 79;
  after.cursor_visible = false;
  const std::string diff = render(&before, after, 25, 80);
  EXPECT_EQ(diff.find("\x1b[2J"), std::string::npos);
  EXPECT_LT(diff.size(), 120u);
  term.feed(diff);
  expect_shows(term, after);
  EXPECT_EQ(term.cursor().row, 0);
  EXPECT_EQ(term.cursor().col, 79);
  EXPECT_FALSE(term.cursor_visible());

  EXPECT_EQ(render(&after, after, 25, 80), "");
  video_image shown_again = after;
  shown_again.cursor_visible = true;
  term.feed(render(&after, shown_again, 25, 80));
  EXPECT_TRUE(term.cursor_visible());
}

// Prompts and the status row live at the bottom: a short terminal shows
// the bottom rows, a narrow one the left columns.
TEST(TerminalWriter, SmallTerminalShowsTheBottomLeftPart) {
  emulator term(20, 60);
  video_image image = busy(25);
  image.cursor_row = 24;
  image.cursor_col = 79;
  term.feed(render(nullptr, image, 20, 60));
  for (int r = 0; r < 20; ++r)
    for (int c = 0; c < 60; ++c) {
      const char32_t shown = term.cell(r, c).chars[0] == 0 ? U' ' : term.cell(r, c).chars[0];
      ASSERT_EQ(shown, cp437::glyph_codepoints[image.at(r + 5, c).ch]) << r << "," << c;
    }
  EXPECT_EQ(term.cursor().row, 19);
  EXPECT_EQ(term.cursor().col, 59);

  // A diff lands on the same rows; a cursor above the part shown stays at its top.
  video_image after = image;
  after.cells[24 * 80 + 2] = {'Z', 0x1F};
  after.cells[2 * 80 + 2] = {'Q', 0x1F};  // hidden: not written
  after.cursor_row = 1;
  const std::string diff = render(&image, after, 20, 60);
  EXPECT_EQ(diff.find('Q'), std::string::npos);
  term.feed(diff);
  EXPECT_EQ(term.cell(19, 2).chars[0], U'Z');
  EXPECT_EQ(term.cursor().row, 0);
  EXPECT_EQ(hidden_top_rows(25, 20), 5);
  EXPECT_EQ(hidden_top_rows(25, 30), 0);
  EXPECT_EQ(hidden_top_rows(25, 0), 0);
}

// Text written on the way out starts on the line below the drawing, in a
// taller terminal and in one the drawing fills.
TEST(TerminalWriter, TextOnTheWayOutGoesBelowTheDrawing) {
  struct {
    int term_rows, screen_rows;
    int text_row;  // where the text lands; the drawing's last row is above it
  } cases[] = {{30, 25, 25}, {25, 25, 24}, {24, 25, 23}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term_rows);
    emulator term(c.term_rows, 80);
    video_image image = blank(c.screen_rows);
    for (int r = 0; r < c.screen_rows; ++r) image.cells[static_cast<std::size_t>(r * 80)] = {'#', 0x1F};
    image.cursor_row = 7;
    term.feed(render(nullptr, image, c.term_rows, 80));
    term.feed(render_exit(image, c.term_rows, 80) + below_drawing(image, c.term_rows) + "text");
    EXPECT_EQ(term.cursor().row, c.text_row);
    EXPECT_EQ(term.cell(c.text_row, 0).chars[0], U't');
    EXPECT_EQ(term.cell(c.text_row - 1, 0).chars[0], U'#');
  }
}

TEST(TerminalWriter, ExitResetsColoursAndShowsTheCursor) {
  emulator term(25, 80);
  video_image image = blank(25);
  image.cells[0] = {'A', 0x9C};
  image.cursor_row = 22;
  image.cursor_col = 0;
  image.cursor_visible = false;
  term.feed(render(nullptr, image, 25, 80));
  EXPECT_FALSE(term.cursor_visible());
  term.feed(render_exit(image, 25, 80));
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_EQ(term.cursor().row, 22);
  EXPECT_EQ(term.cursor().col, 0);
  term.feed("$ ");  // the shell's prompt comes in the terminal's own colours
  const VTermScreenCell prompt = term.cell(22, 0);
  EXPECT_EQ(prompt.chars[0], U'$');
  EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&prompt.fg));
  EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&prompt.bg));
  EXPECT_EQ(prompt.attrs.blink, 0u);
  EXPECT_EQ(term.cell(0, 0).chars[0], U'A');  // the last screen stays
}

TEST(TerminalWriter, PcColoursBecomeAnsiColours) {
  struct {
    std::uint8_t attr;
    const char* sgr;
  } cases[] = {
      {0x07, "\x1b[0;37;40m"}, {0x01, "\x1b[0;34;40m"}, {0x04, "\x1b[0;31;40m"}, {0x1E, "\x1b[0;93;44m"},
      {0x36, "\x1b[0;33;46m"}, {0x4F, "\x1b[0;97;41m"}, {0x8C, "\x1b[0;5;91;40m"}, {0xF0, "\x1b[0;5;30;47m"},
  };
  for (const auto& c : cases) EXPECT_EQ(sgr_of(c.attr), c.sgr) << int(c.attr);
}

TEST(TerminalWriter, CursorReportAnswerIsFoundAfterWhatCameFirst) {
  struct {
    std::string bytes;
    std::size_t end;
  } cases[] = {
      {"\x1b[12;40R", 8},
      {"\x1b[<0;31;19m\x1b[1;1R", 17},   // a mouse release before it
      {"ab\x1b[3~\x1b[7;1Rxyz", 12},     // keys before, keys after
      {"\x1b[<0;31;19m", std::string::npos},
      {"\x1b[1;5R", 6},                  // Shift-F3 looks the same, and ends the wait too
      {"\x1b[;1R\x1b[1R\x1b[1;", std::string::npos},
  };
  for (const auto& c : cases) EXPECT_EQ(cursor_report_end(c.bytes), c.end) << testing::PrintToString(c.bytes);
}

}  // namespace
}  // namespace dov::terminal
