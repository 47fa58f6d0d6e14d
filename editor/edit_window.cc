#include "editor/edit_window.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>

#include "editor/gap_buffer.h"
#include "editor/text_engine.h"
#include "editor/text_file.h"
#include "editor/undo_log.h"

namespace dov::kwil {

namespace {

namespace ec = edit_command;

constexpr int tab_width = 5;
constexpr int insert_column = 5;
constexpr std::string_view typeover_text = "\xB5 TypeOver \xC6";
constexpr std::string_view insert_text = "\xCD\xB9 INSERT \xCC\xCD";
constexpr std::string_view mark_text = "\xB5  Mark  \xC6";
constexpr std::string_view no_mark_text = "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD";
constexpr int mouse_left = 1;
constexpr int mouse_right = 2;

// The quote warning opens this many rows above the message-centre row.
constexpr int quote_window_offset = 4;

class editing_window {
 public:
  // `save` writes the text buffer's text under the file name (Ctrl-S):
  // true when it did.
  editing_window(library& lib, const settings& set, const editing_context& ctx, int handle,
                 text_buffer& text, std::function<bool()> save)
      : lib_(lib), set_(set), ctx_(ctx), handle_(handle), text_(text), save_(std::move(save)) {
    s_.listener = &log_;
  }
  editing_window(const editing_window&) = delete;
  editing_window& operator=(const editing_window&) = delete;

  const bool& typeover() const { return typeover_; }
  const bool& modified() const { return modified_; }
  const int& frame_row() const { return frame_row_; }
  int handle() const { return handle_; }

  // The window as asked for, which fit() cuts to the rows shown.
  void set_request(int top, int left, int height, int width, const std::string& title) {
    request_ = {top, left, height, width};
    title_ = title;
  }

  // A terminal shorter than the screen shows its bottom rows: when the
  // window's top border lies above them, the window is opened again that
  // many rows shorter (as tall as asked once they are shown again).
  void fit() {
    const int title_rows = title_.empty() ? 0 : 2;
    const auto top_border = [&] { return lib_.window_at(handle_).top - 1 - title_rows; };
    const window_place before = lib_.window_at(handle_);
    const int cut = lib_.first_shown_row() - top_border() + (request_.height - before.height);
    const int height = std::clamp(request_.height - std::max(cut, 0), 1, request_.height);
    if (height != before.height) {
      lib_.close_window(handle_);
      handle_ = lib_.open_window(request_.top, request_.left, height, request_.width, title_);
      if (handle_ < 0)
        handle_ = lib_.open_window(request_.top, request_.left, request_.height, request_.width, title_);
    }
    frame_row_ = top_border();
  }
  edit_state& state() { return s_; }

  // Entry: the work buffer, the first wrap, the editing commands. 0, or
  // the failure result.
  int enter(std::size_t limit) {
    const std::string_view loaded = text_.text();
    const auto size = static_cast<std::uint32_t>(std::min<std::size_t>(limit, 0xFFFFFFFEu));
    block work = lib_.allocate(size);
    if (!work) {
      lib_.error_report(msg::no_memory, 0, severity_failure, {static_cast<long>(limit)});
      return edit_result::no_work_buffer;
    }
    if (size == 0 || loaded.size() > size - 1) {
      lib_.message_box(message{msg::text_over_limit, {}, {}});
      return edit_result::too_long;
    }
    load(std::move(work), size, loaded);
    previous_commands_ = lib_.enabled_commands();
    command_set mine;
    for (int c : {edit_command::end_edit, edit_command::restore_text, edit_command::delete_left,
                  edit_command::paste, edit_command::delete_right, edit_command::new_line,
                  edit_command::toggle_mark, edit_command::tab, edit_command::toggle_insert}) {
      mine.set(static_cast<std::size_t>(c));
    }
    mine.set(edit_command::refit);
    for (int c = edit_command::line_up; c <= edit_command::word_right; ++c) {
      mine.set(static_cast<std::size_t>(c));
      mine.set(static_cast<std::size_t>(edit_command::marking(c)));
    }
    mine.set(edit_command::save_now);
    mine.set(edit_command::undo);
    lib_.set_enabled_commands(mine);
    return 0;
  }

  // The event loop up to an end of editing; gives the result.
  int run() {
    for (;;) {
      if (pending_ && (first_redraw_ || !lib_.key_waiting())) draw_pending();
      if (!lib_.key_waiting()) {
        quiet_refusal_ = 0;
        quiet_beep_ = false;
      }
      const input_event e = lib_.next_event();
      if (e.kind != event_kind::character) {
        quiet_refusal_ = 0;
        quiet_beep_ = false;
      }
      if (!(e.kind == event_kind::command && e.value == ec::undo))
        log_.begin(cursor(s_), e.kind == event_kind::character);
      // A line feed that comes right after an Enter is the rest of a CR LF
      // line end (pasted DOS text): the two are one line end.
      const bool after_enter = after_enter_;
      after_enter_ = (e.kind == event_kind::command && e.value == ec::new_line) ||
                     (e.kind == event_kind::character && e.value == soft_break);
      std::optional<int> ended;
      switch (e.kind) {
        case event_kind::character:
          if (!(after_enter && e.value == hard_break)) character(static_cast<std::uint8_t>(e.value));
          break;
        case event_kind::command:
          ended = command(e.value);
          break;
        case event_kind::mouse:
          // The pointed cell is read against the window as it stands,
          // also when keys typed ahead have put its redraw off.
          if (pending_) draw_pending();
          ended = mouse(e);
          break;
      }
      if (ended) return *ended;
    }
  }

  // After an end that the end routine turned down: go on editing.
  void resume() { pending_ = full_redraw_ = true; }

  // Leaving: the previous commands come back, the work buffer goes.
  void leave() {
    lib_.set_enabled_commands(previous_commands_);
    s_.work.reset();
  }

 private:
  // Sets up edit_state on `work` as at entry: the text copied in, wrapped
  // whole, the cursor at its start.
  void load(block work, std::uint32_t size, std::string_view loaded) {
    const std::uint16_t drawn = s_.drawn_rows;
    const window_place p = lib_.window_at(handle_);
    load_work_buffer(s_, std::move(work), size, loaded,
                     static_cast<std::uint16_t>(std::max(p.height, 1) - 1));
    s_.text_width = static_cast<std::uint16_t>(std::clamp(p.width, 1, 0xFFFF));
    s_.drawn_rows = drawn;
    lib_.clear_window(handle_);
    rewrap(s_);
    text_top(s_);
    // The whole window is drawn next, whatever the moves left behind.
    lower_change_start(s_, 0);
    raise_change_end(s_, text_length(s_));
    pending_ = full_redraw_ = true;
  }

  void draw_pending() {
    redraw();
    pending_ = false;
    first_redraw_ = false;
  }

  // Before a question about the text, the window shows what the keys
  // typed ahead have done to it. (Refusal boxes do not draw: one may come
  // in the middle of an import, over its progress window.)
  void draw_before_question() {
    if (pending_) draw_pending();
  }

  void refuse(std::uint16_t number, std::uint16_t topic) {
    lib_.push_help(topic);
    lib_.message_box(message{number, {}, {}});
    lib_.pop_help();
  }

  // The refusals of an inserted character.
  void refuse_insert(engine_result result) {
    if (result == engine_result::block_marked) refuse(msg::block_marked, help::block_marked);
    if (result == engine_result::text_full) refuse(msg::text_full, help::text_full);
  }

  void text_changed() {
    modified_ = true;
    pending_ = true;
    full_redraw_ = true;
  }

  void character(std::uint8_t c) {
    // A carriage return is the Enter of a typed line; in the text it
    // would stand for a wrapped blank.
    if (c == soft_break) c = hard_break;
    // A character that the file cannot keep is not put into the text, so
    // the screen never shows what the saved reply lacks: a beep instead,
    // one for a run of them waiting (a paste).
    if (c != 0 && c != hard_break && !is_kept(c)) {
      if (!quiet_beep_) lib_.beep();
      quiet_beep_ = true;
      return;
    }
    bool changed = false;
    if (typeover_ && !s_.mark_on && cursor(s_) < text_length(s_) &&
        char_at(s_, cursor(s_)) != hard_break) {
      changed = delete_char(s_, lib_) == engine_result::done;
    }
    if (c != 0) {
      const engine_result r = insert_char(s_, c);
      if (r == engine_result::done) {
        changed = true;
      } else {
        // Characters that were waiting behind a refused one (the rest of
        // an import or a macro, keys typed ahead) are refused alike: one
        // box says why, the others are lost without a box each.
        const std::uint16_t why = r == engine_result::block_marked ? msg::block_marked : msg::text_full;
        if (why != quiet_refusal_) refuse_insert(r);
        quiet_refusal_ = why;
      }
    }
    if (changed) text_changed();
  }

  // Carries out a command; the result when editing ends.
  std::optional<int> command(int n) {
    switch (n) {
      case ec::end_edit:
        return finish_edit();
      case ec::restore_text:
        restore();
        return std::nullopt;
      case ec::delete_left:
        if (s_.mark_on) {
          refuse(msg::block_marked, help::block_marked);
        } else if (kwil::char_left(s_) == engine_result::done) {
          delete_char(s_, lib_);
          text_changed();
        }
        return std::nullopt;
      case ec::paste:
        if (set_.insert_reversed) typeover_ = !typeover_;
        else do_paste();
        return std::nullopt;
      case ec::toggle_insert:
        if (set_.insert_reversed) do_paste();
        else typeover_ = !typeover_;
        return std::nullopt;
      case ec::delete_right: {
        const engine_result r = delete_char(s_, lib_);
        if (r == engine_result::done) text_changed();
        else if (r == engine_result::no_block) refuse(msg::empty_block, help::empty_block);
        else if (r == engine_result::no_clipboard_memory)
          refuse(msg::no_clipboard_memory, help::no_clipboard_memory);
        return std::nullopt;
      }
      case ec::new_line: {
        const engine_result r = insert_char(s_, hard_break);
        if (r == engine_result::done) text_changed();
        else refuse_insert(r);
        return std::nullopt;
      }
      case ec::toggle_mark:
        kwil::toggle_mark(s_);
        pending_ = full_redraw_ = true;
        return std::nullopt;
      case ec::tab:
        do_tab();
        return std::nullopt;
      case ec::save_now:
        save_now();
        return std::nullopt;
      case ec::undo:
        undo();
        return std::nullopt;
      case ec::refit:
        refit();
        return std::nullopt;
      default:
        break;
    }
    if (n >= ec::line_up && n <= ec::word_right) move(n);
    if (n >= ec::marking(ec::line_up) && n <= ec::marking(ec::word_right)) {
      // As F7 and then the cursor key.
      if (!s_.mark_on) command(ec::toggle_mark);
      move(n - ec::marking_move);
    }
    return std::nullopt;
  }

  // The file loaded may have gone meanwhile (packed and sent by the
  // packer): a save then makes a new reply of that name, which the save
  // question says.
  bool loaded_file_gone() const { return ctx_.loaded_file_gone && ctx_.loaded_file_gone(); }

  // A question with its help topic; the answer.
  int ask(std::uint16_t number, std::uint16_t topic) {
    lib_.push_help(topic);
    const int answer = lib_.question(message{number, {}, {}});
    lib_.pop_help();
    return answer;
  }

  // The text buffer takes the text as it leaves the editor.
  void fill_text_buffer(std::string_view plain) {
    if (!text_.bytes || text_.size == 0) return;
    const std::size_t n = std::min(plain.size(), text_.size - 1);
    std::memcpy(text_.bytes.get(), plain.data(), n);
    text_.bytes[n] = 0;
  }

  // Ctrl-S: the changed text saved, editing goes on. What F2 brings back
  // is then the text as saved; a failed save (reported) changes nothing.
  void save_now() {
    if (!modified_ || !save_) return;
    draw_before_question();
    // A save that would make the loaded file anew is asked first.
    if (loaded_file_gone() && ask(msg::save_removed_question, help::save_removed_question) != answer_yes) {
      pending_ = full_redraw_ = true;
      return;
    }
    const std::string before(text_.text());
    fill_text_buffer(plain_text(s_));
    if (save_()) {
      modified_ = false;
      log_.mark_clean();
    } else {
      fill_text_buffer(before);
    }
    pending_ = full_redraw_ = true;
  }

  // After a resize: the window fitted again, drawn whole.
  void refit() {
    const int before = lib_.window_at(handle_).height;
    fit();
    const int now = lib_.window_at(handle_).height;
    if (now == before || now <= 0) return;
    s_.last_row = static_cast<std::uint16_t>(now - 1);
    s_.drawn_rows = 0;
    lower_change_start(s_, 0);
    raise_change_end(s_, text_length(s_));
    pending_ = full_redraw_ = true;
  }

  // The last edit taken back: the text as it was before it, the cursor
  // where it stood then.
  void undo() {
    std::string text = plain_text(s_);
    const std::optional<text_offset> at = log_.undo(text);
    if (!at) return;
    const std::int32_t row = std::clamp<std::int32_t>(s_.row, 0, s_.last_row);
    const std::uint32_t size = s_.work_size;
    load(std::move(s_.work), size, text);
    go_to(s_, *at);
    // The cursor stays on the window row it had, as far as the text allows.
    s_.row = std::min(s_.row, row);
    modified_ = !log_.at_clean();
  }

  void move(int n) {
    // The movement commands in number order, line_up first.
    static constexpr engine_result (*movements[])(edit_state&) = {
        kwil::line_up,  kwil::line_down, kwil::char_left, kwil::char_right,
        kwil::text_top, kwil::text_bottom, kwil::line_home, kwil::line_end,
        kwil::page_up,  kwil::page_down, kwil::word_left, kwil::word_right,
    };
    static_assert(std::size(movements) == ec::word_right - ec::line_up + 1);
    if (movements[n - ec::line_up](s_) != engine_result::done) return;
    pending_ = true;
    if (n == ec::text_top || n == ec::text_bottom) full_redraw_ = true;
  }

  void do_paste() {
    const engine_result r = paste_clipboard(s_, lib_);
    if (r == engine_result::done) text_changed();
    else if (r == engine_result::block_marked) refuse(msg::block_marked, help::block_marked);
    else if (r == engine_result::text_full) refuse(msg::text_full, help::text_full);
    else if (r == engine_result::clipboard_empty) refuse(msg::clipboard_empty, help::clipboard_empty);
  }

  void do_tab() {
    bool stepped = false;
    bool inserted = false;
    do {
      if (typeover_ || s_.mark_on) {
        if (char_right(s_) != engine_result::done) break;
      } else {
        if (insert_char(s_, blank) != engine_result::done) break;
        inserted = true;
      }
      stepped = true;
    } while (s_.column % tab_width != 0);
    if (!stepped) return;
    modified_ = true;
    pending_ = true;
    if (inserted) full_redraw_ = true;
  }

  void restore() {
    if (!modified_) return;
    draw_before_question();
    lib_.push_help(help::restore_question);
    const int answer = lib_.question(message{msg::restore_question, {}, {}});
    lib_.pop_help();
    if (answer != answer_yes) return;
    const std::uint32_t size = s_.work_size;
    load(std::move(s_.work), size, text_.text());
    log_.clear();
    modified_ = false;
  }

  // end_edit: the result when editing ends, nothing when it goes on.
  std::optional<int> finish_edit() {
    if (!modified_) return 0;
    draw_before_question();
    int quote_window = 0;
    if (!set_.quote_check_off) {
      const int p = quote_percentage(raw_text(s_));
      if (p >= 0) {
        message m;
        m.text = std::to_string(p) + "%% of your message is quotes!";
        quote_window =
            lib_.open_message_window(lib_.message_centre_row() - quote_window_offset, -1, m);
      }
    }
    const int answer = loaded_file_gone() ? ask(msg::save_removed_question, help::save_removed_question)
                                          : ask(msg::save_question, help::save_question);
    if (quote_window > 0) lib_.close_message_window(quote_window);
    if (answer == answer_no) {
      modified_ = false;
      return 0;
    }
    if (answer != answer_yes) {
      pending_ = full_redraw_ = true;
      return std::nullopt;
    }
    kwil::text_bottom(s_);
    fill_text_buffer(plain_text(s_));
    pending_ = full_redraw_ = true;
    return edit_result::changed;
  }

  // Mouse: the right button released ends editing; the left button
  // places the cursor and marks while it is held.
  std::optional<int> mouse(const input_event& e) {
    pending_ = full_redraw_ = true;
    const bool left_down = (e.buttons & mouse_left) != 0;
    const bool left_changed = (e.changed & mouse_left) != 0;
    if ((e.changed & mouse_right) && !(e.buttons & mouse_right)) return finish_edit();
    const bool pressed = left_changed && left_down;
    if (pressed && s_.mark_on) kwil::toggle_mark(s_);
    if (left_down && lib_.inside_window(handle_, e.row, e.column)) {
      const window_place p = lib_.window_at(handle_);
      move_to(e.row - p.top, e.column - p.left);
      if (pressed) kwil::toggle_mark(s_);
    }
    if (left_changed && !left_down && s_.mark_on && mark_offset(s_) == cursor(s_))
      kwil::toggle_mark(s_);
    return std::nullopt;
  }

  // Line by line to the pointed row, then character by character to the
  // pointed column, stopping at the end of a shorter line.
  void move_to(int row, int column) {
    while (s_.row > row && kwil::line_up(s_) == engine_result::done) {
    }
    while (s_.row < row && kwil::line_down(s_) == engine_result::done) {
    }
    while (s_.column > column && kwil::char_left(s_) == engine_result::done) {
    }
    while (s_.column < column && cursor(s_) < text_length(s_) &&
           !is_break(char_at(s_, cursor(s_))) && s_.column + 1 < s_.text_width &&
           kwil::char_right(s_) == engine_result::done) {
    }
    s_.wanted_column = s_.column;
  }

  // The redraw: nothing but the cursor after plain moves inside the
  // window, otherwise the rows from the first change on.
  void redraw() {
    if (!full_redraw_ && !s_.mark_on && s_.row >= 0 && s_.row <= s_.last_row &&
        s_.break_changes == 0) {
      place_cursor();
      return;
    }
    full_redraw_ = false;
    bool whole = false;
    if (s_.row < 0) {
      s_.row = 0;
      whole = true;
    } else if (s_.row > s_.last_row) {
      s_.row = s_.last_row;
      whole = true;
    }
    // The first displayed line: `row` display lines above the cursor's.
    text_offset top = s_.line_start;
    for (std::int32_t i = 0; i < s_.row; ++i) {
      if (top == 0) {
        s_.row = i;  // the window shows the text from its start
        break;
      }
      top = line_start_of(s_, top - 1);
    }
    const text_offset change_start = whole ? no_position : change_start_offset(s_);
    const text_offset len = text_length(s_);
    text_offset change_end = change_end_offset(s_);
    if (s_.break_changes != 0 || change_end == no_position) change_end = len;
    // The offset whose row is the last one drawn: the last changed
    // character's (a change that reaches just past a break leaves the
    // next row alone), or the end of the text, whose row may be the empty
    // one after a final break.
    const text_offset last_changed =
        change_end >= len ? len
                          : std::max(change_end > 0 ? change_end - 1 : 0,
                                     change_start == no_position ? 0 : change_start);

    int row = 0;
    text_offset line = top;
    text_offset from = top;
    if (change_start != no_position && change_start >= top) {
      // Find the row of the first change, when it lies in the window.
      text_offset l = top;
      int r = 0;
      for (;;) {
        const text_offset next = next_line_start(s_, l);
        if (next == no_position || next > change_start) break;
        l = next;
        if (++r > s_.last_row) break;
      }
      if (r <= s_.last_row) {
        row = r;
        line = l;
        from = change_start;
      }
    }
    const bool to_bottom = s_.break_changes != 0 || change_start == no_position || whole;
    int last_text_row = -1;
    bool text_ended = false;
    for (; row <= s_.last_row; ++row) {
      const text_offset next = next_line_start(s_, line);
      draw_line(row, line, from, next);
      last_text_row = row;
      if (next == no_position) {
        text_ended = true;
        break;
      }
      if (!to_bottom && next > last_changed) break;
      line = next;
      from = next;
    }
    if (text_ended) {
      for (int r = last_text_row + 1; r <= s_.drawn_rows && r <= s_.last_row; ++r)
        lib_.window_text(handle_, r, 0, std::string(s_.text_width, ' '),
                         lib_.colour(colour_slot::normal));
      s_.drawn_rows = static_cast<std::uint16_t>(std::max(last_text_row, 0));
    } else {
      s_.drawn_rows = static_cast<std::uint16_t>(std::max<int>(s_.drawn_rows, last_text_row));
    }
    place_cursor();
    clear_changes(s_);
  }

  // One display row: the characters of the line from `from` up to its
  // break or the width, padded with blanks; the marked part highlighted.
  void draw_line(int row, text_offset line, text_offset from, text_offset next) {
    const text_offset len = text_length(s_);
    text_offset end = next == no_position ? len : next;
    if (end > line && end <= len && next != no_position && is_break(char_at(s_, end - 1))) --end;
    const int start_col = static_cast<int>(from - line);
    const std::uint8_t normal = lib_.colour(colour_slot::normal);
    const std::uint8_t high = lib_.colour(colour_slot::highlight);
    text_offset block_from = 0, block_to = 0;
    if (s_.mark_on) {
      const text_offset mark = mark_offset(s_);
      block_from = std::min(mark, cursor(s_));
      block_to = std::max(mark, cursor(s_));
    }
    std::string run;
    std::uint8_t run_attr = normal;
    int run_col = start_col;
    auto flush_run = [&] {
      if (!run.empty()) lib_.window_text(handle_, row, run_col, run, run_attr);
      run.clear();
    };
    int col = start_col;
    for (text_offset p = from; p < end && col < s_.text_width; ++p, ++col) {
      const std::uint8_t attr = (p >= block_from && p < block_to) ? high : normal;
      if (attr != run_attr && !run.empty()) {
        flush_run();
        run_col = col;
      }
      if (run.empty()) run_col = col;
      run_attr = attr;
      run.push_back(static_cast<char>(char_at(s_, p)));
    }
    if (run_attr != normal) {
      flush_run();
      run_col = col;
      run_attr = normal;
    }
    if (run.empty()) run_col = col;
    if (col < s_.text_width) run.append(static_cast<std::size_t>(s_.text_width - col), ' ');
    flush_run();
  }

  void place_cursor() { lib_.set_window_cursor(handle_, s_.row, s_.column); }

  library& lib_;
  const settings& set_;
  const editing_context& ctx_;
  int handle_;
  struct {
    int top = 0, left = 0, height = 0, width = 0;
  } request_;
  std::string title_;
  int frame_row_ = 0;
  text_buffer& text_;
  std::function<bool()> save_;
  undo_log log_;
  edit_state s_;
  command_set previous_commands_;
  bool modified_ = false;
  bool typeover_ = false;
  bool pending_ = true;
  bool full_redraw_ = true;
  bool first_redraw_ = true;
  // The refusal last shown for a character, kept while more input waits
  // behind it; 0 when none. Likewise the beep for a character not kept.
  std::uint16_t quiet_refusal_ = 0;
  bool quiet_beep_ = false;
  // The last event was an Enter.
  bool after_enter_ = false;
};

}  // namespace

int quote_percentage(std::string_view text) {
  long quotes = 0, others = 0;
  std::size_t i = 0;
  while (i <= text.size()) {
    std::size_t end = i;
    while (end < text.size() && !is_break(static_cast<std::uint8_t>(text[end]))) ++end;
    const std::string_view line = text.substr(i, end - i);
    if (line.substr(0, 5).find('>') != std::string_view::npos) ++quotes;
    else if (!line.empty()) ++others;
    i = end + 1;
  }
  if (others > quotes || quotes + others == 0) return -1;
  return static_cast<int>(quotes * 100 / (quotes + others));
}

int edit_text(library& lib, const settings& set, editing_context& ctx, int top, int left,
              int height, int width,
              const std::string& title, text_buffer& text, std::size_t limit,
              const end_routine& on_end, const std::string& file_name) {
  const int handle = lib.open_window(top, left, height, width, title);
  if (handle < 0) {
    const bool fits = height + 2 + (title.empty() ? 0 : 2) <= lib.screen_rows() &&
                      std::max<std::size_t>(static_cast<std::size_t>(std::max(width, 0)),
                                            title.size() + 2) + 2 <=
                          static_cast<std::size_t>(lib.screen_columns());
    lib.message_box(message{fits ? msg::window_no_memory : msg::window_too_big, {},
                            {static_cast<long>(height), static_cast<long>(width)}});
    if (on_end) on_end(edit_result::no_window, text, file_name);
    return edit_result::no_window;
  }
  // Ctrl-S hands the end routine the text as a "Yes" at the end does.
  editing_window w(lib, set, ctx, handle, text,
                   [&] { return on_end && on_end(edit_result::changed, text, file_name) != -1; });
  w.set_request(top, left, height, width, title);
  w.fit();
  int result = w.enter(limit);
  if (result == 0) {
    // The window is the open one until it closes, also when the run
    // ends inside it.
    struct open_scope {
      editing_context& ctx;
      edit_state* const previous_text;
      const bool* const previous_typeover;
      const bool* const previous_modified;
      const int* const previous_frame_row;
      const shown_indicators previous_shown;
      open_scope(editing_context& c, editing_window& w)
          : ctx(c), previous_text(c.open_text), previous_typeover(c.typeover), previous_modified(c.modified),
            previous_frame_row(c.frame_row), previous_shown(c.shown) {
        ctx.open_text = &w.state();
        ctx.typeover = &w.typeover();
        ctx.modified = &w.modified();
        ctx.frame_row = &w.frame_row();
        ctx.shown = {};
      }
      ~open_scope() {
        ctx.open_text = previous_text;
        ctx.typeover = previous_typeover;
        ctx.modified = previous_modified;
        ctx.frame_row = previous_frame_row;
        ctx.shown = previous_shown;
      }
      open_scope(const open_scope&) = delete;
      open_scope& operator=(const open_scope&) = delete;
    } scope(ctx, w);
    for (;;) {
      result = w.run();
      if (text.text().empty()) result |= edit_result::empty;
      if (!on_end || on_end(result, text, file_name) != -1) break;
      w.resume();
    }
    w.leave();
  } else if (on_end) {
    on_end(result, text, file_name);
  }
  lib.close_window(w.handle());
  return result;
}

int save_on_end(library& lib, int result, text_buffer& text, const std::string& file_name) {
  if (result != -1 && (result & edit_result::no_window) == 0 && (result & edit_result::changed)) {
    // A save that failed (a full disk, a directory that cannot be written)
    // goes back to editing with the text as it is, so nothing typed is lost;
    // "No" at the save question still leaves without saving.
    if (save_text(lib, file_name, text.text()) != 0) return -1;
  }
  return 0;
}

std::optional<std::string> unsaved_text(const editing_context& ctx) {
  if (!ctx.open_text || !ctx.modified || !*ctx.modified) return std::nullopt;
  return plain_text(*ctx.open_text);
}

void status_indicators(library& lib, editing_context& ctx) {
  if (!ctx.open_text || !ctx.typeover) return;
  // The window's top border: row 3 below the title box, lower when the
  // window was made shorter for a short terminal.
  const int indicator_row = ctx.frame_row ? *ctx.frame_row : 3;
  lib.freeze();
  if (lib.cell(indicator_row, insert_column + 1).ch != ' ' &&
      lib.cell(indicator_row, insert_column + 2).ch != ' ') {
    ctx.shown = {};
  }
  const std::uint8_t frame = lib.colour(colour_slot::frame);
  const bool typeover = *ctx.typeover;
  if (ctx.shown.typeover != typeover) {
    lib.write_text(indicator_row, insert_column, typeover ? typeover_text : insert_text, frame);
    ctx.shown.typeover = typeover;
  }
  const bool mark = ctx.open_text->mark_on;
  if (ctx.shown.mark != mark) {
    lib.write_text(indicator_row, lib.screen_columns() / 2 - 5, mark ? mark_text : no_mark_text,
                   frame);
    ctx.shown.mark = mark;
  }
  lib.unfreeze();
}

}  // namespace dov::kwil
