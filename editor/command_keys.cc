/*
 * Carries out the editor's extra commands by pushing characters and commands to the front of the
 * library's input queue, where the editing window picks them up like typing. Since the last push
 * is delivered first, sequences are queued backwards. run_editor installs the handlers, runs
 * edit_text and withdraws them again; the start-up handlers and key bindings stay. A long import
 * alternates between a piece of text and an import_next command, and keeps its position, text and
 * progress window in ctx.import, where a non-null buffer means an import is running.
 */
#include "editor/command_keys.h"

#include <initializer_list>
#include <iterator>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/edit_window.h"
#include "editor/gap_buffer.h"
#include "platform/files.h"
#include "platform/keyboard.h"

namespace dov::kwil {

namespace {

// Macro k's handler and key: Ctrl-F1 to Ctrl-F5 for the first five.
constexpr int bound_macros = 5;
// The continuation delivers this many characters at a time; the first
// piece is one shorter.
constexpr std::size_t import_piece = 65;
// A new progress window after this many characters.
constexpr std::size_t progress_step = 1024;

namespace help_text {
constexpr std::uint16_t first = 0x80F2;
constexpr std::uint16_t second = 0x8042;
}  // namespace help_text

namespace import_msg {
constexpr std::uint16_t progress = 0x81BA;       // position, file name
constexpr std::uint16_t no_such_file = 0x80C0;
constexpr std::uint16_t name_title = 0x80CC;
constexpr std::uint16_t name_text = 0x80CB;
constexpr std::uint16_t directory_title = 0x8100;
constexpr std::uint16_t directory_text = 0x80FF;
constexpr std::uint16_t pick_title = 0x80B0;
constexpr std::uint16_t no_list_memory = 0x8006;
}  // namespace import_msg

// Prompt places, in rows from the message-centre row.
constexpr int name_prompt_offset = 7;
constexpr int pick_list_offset = 4;
constexpr int progress_offset = -6;

constexpr int name_field_width = 40;
constexpr std::size_t name_max_length = 60;
constexpr int directory_field_width = 30;
constexpr std::size_t directory_max_length = 61;
constexpr int pick_width = 40;

// The key bindings the editor adds to the library's key table.
struct binding {
  int key;
  int command;
};
// Bindings stay in place even when their command has no handler, as with a macro slot left empty
// or import_next while no import runs; such a key then has no effect.
constexpr binding editor_bindings[] = {
    {keyboard::key_alt_fn(1), command::help_line},     {keyboard::key_alt_fn(2), command::cursor_switch},
    {keyboard::key_alt_fn(4), command::import_file},   {keyboard::key_alt_fn(6), command::cut_line},
    {keyboard::key_alt_fn(8), command::cut_word},      {keyboard::key_alt_fn(9), command::import_next},
    {keyboard::key_ctrl_fn(1), command::first_macro},  {keyboard::key_ctrl_fn(2), command::first_macro + 1},
    {keyboard::key_ctrl_fn(3), command::first_macro + 2}, {keyboard::key_ctrl_fn(4), command::first_macro + 3},
    {keyboard::key_ctrl_fn(5), command::first_macro + 4},
};
// Six Alt keys and one Ctrl key for each bound macro; a binding added or removed must be matched
// here.
static_assert(std::size(editor_bindings) == 6 + bound_macros);

// Pushes from the end, because each push goes in front of the one before: for "ab", 'b' goes in
// first and 'a' is then delivered ahead of it.
void queue_text(library& lib, std::string_view text) {
  for (std::size_t i = text.size(); i > 0; --i)
    queue_char(lib, static_cast<std::uint8_t>(text[i - 1]));
}

// A progress_window of 0 means none is open, so a repeated call does nothing.
void close_progress(library& lib, import_state& im) {
  if (im.progress_window > 0) lib.close_message_window(im.progress_window);
  im.progress_window = 0;
}

// Emptying the buffer is also what lets import_file accept another import.
void end_import(library& lib, import_state& im) {
  lib.withdraw_handler(command::import_next);
  im.buffer = text_buffer{};
  close_progress(lib, im);
}

void import_continuation(library& lib, import_state& im) {
  const std::string_view text = im.buffer.text().substr(0, im.length);
  // im.next counts from 1 and names the first character not yet queued, so next - 1 characters are
  // done. For 200 characters the pieces are 64, 65, 65 and 6.
  const std::size_t done = im.next - 1;
  // A remainder of exactly 65 still takes the path below, and the following call then finds
  // nothing left and just ends the import: 194 characters arrive as 64, 65, 65.
  if (text.size() - done < import_piece) {
    // The text must be queued before end_import, which frees the buffer that this view points
    // into.
    queue_text(lib, text.substr(done));
    end_import(lib, im);
    return;
  }
  // Checked once per piece, so the reports come at the first piece start past the step: 1040, then
  // 2080, as 2015 is not above 1040 + 1024.
  if (im.next > im.last_reported + progress_step) {
    im.last_reported = im.next;
    close_progress(lib, im);
    message m{import_msg::progress, {}, {static_cast<long>(im.next), im.name}};
    im.progress_window = lib.open_message_window(lib.message_centre_row() + progress_offset, -1, m);
  }
  // The command is pushed before the piece and so waits behind it; the next continuation runs
  // after these characters have been taken from the queue.
  queue_command(lib, command::import_next);
  queue_text(lib, text.substr(done, import_piece));
  im.next += import_piece;
}

// F3 in the name prompt: a directory, then a pick list of its files.
void pick_import_file(library& lib, std::string& field) {
  prompt_request dir;
  dir.width = directory_field_width;
  dir.title = import_msg::directory_title;
  dir.text_number = import_msg::directory_text;
  dir.max_length = directory_max_length;
  if (lib.prompt(dir) != prompt_accepted) return;
  std::string directory = dir.text;
  // An empty answer gets no slash, so the search pattern becomes a plain "*.*" and not one at the
  // root.
  if (!directory.empty() && directory.back() != '/') directory += '/';
  // Set before the list is shown: if no file is picked, the directory stays in the field.
  // Cancelling the directory prompt leaves the field as it was.
  field = directory;
  std::vector<std::string> names;
  try {
    for (const std::string& path : files::find_files(directory + "*.*"))
      names.push_back(files::name_part(path));
  } catch (const std::bad_alloc&) {
    // The list holds what fitted.
    lib.message_box(message{import_msg::no_list_memory, {}, {}});
  }
  pick_request list;
  list.title = import_msg::pick_title;
  list.row = lib.message_centre_row() + pick_list_offset;
  list.width = pick_width;
  // With 25 rows this gives 12 - 4 = 8.
  list.height = lib.screen_rows() / 2 - 4;
  list.items = std::move(names);
  const int picked = lib.pick_list(list);
  // A negative result means nothing was picked. The name is read from list.items because names has
  // been moved from.
  if (picked >= 0) field += list.items[static_cast<std::size_t>(picked)];
}

bool ask_import_name(library& lib, std::string& name) {
  prompt_request req;
  req.row = lib.message_centre_row() + name_prompt_offset;
  req.width = name_field_width;
  req.title = import_msg::name_title;
  req.text_number = import_msg::name_text;
  req.max_length = name_max_length;
  // Returning false keeps the name prompt open after the message. An existing directory is refused
  // as well as a missing name.
  req.accept = [&lib](const std::string& field) {
    if (files::exists(field) && !files::is_directory(field)) return true;
    lib.message_box(message{import_msg::no_such_file, {}, {field}});
    return false;
  };
  req.pick = [&lib](std::string& field) { pick_import_file(lib, field); };
  if (lib.prompt(req) != prompt_accepted) return false;
  // The caller's name changes only when the prompt is accepted.
  name = req.text;
  return true;
}

void import_file(library& lib, const settings& set, import_state& im) {
  if (im.buffer.bytes) return;  // one import at a time
  // Loaded into a local buffer, so a failed or cancelled load leaves the import state untouched
  // and the memory is released on return.
  text_buffer buffer = make_text_buffer(lib, set.text_limit);
  if (!buffer.bytes) {
    lib.error_report(msg::no_memory, 0, severity_failure, {static_cast<long>(set.text_limit)});
    return;
  }
  std::string name;
  if (load_text(lib, set, name, buffer,
                [&lib](std::string& n) { return ask_import_name(lib, n); }) != 0) {
    return;
  }
  const std::string_view text = buffer.text();
  // Up to 64 characters go into the queue at once, with no handler and no import state.
  if (text.size() < import_piece) {
    queue_text(lib, text);
  } else {
    im.name = name;
    im.length = text.size();
    im.last_reported = 0;
    // 64 characters are queued below, so position 65 is the next one.
    im.next = import_piece;
    // The handler refers to im, which must outlive it; run_editor ends an unfinished import before
    // it returns.
    lib.install_handler(command::import_next, [&lib, &im] { import_continuation(lib, im); });
    queue_command(lib, command::import_next);
    queue_text(lib, text.substr(0, import_piece - 1));
    // From here im.buffer.bytes is set, and import_file ignores further requests until end_import.
    im.buffer = std::move(buffer);
  }
  lib.show_cursor(true);
}

void cursor_switch(library& lib) { lib.show_cursor(!lib.cursor_visible()); }

void switch_help_line(library& lib, editing_context& ctx) {
  ctx.first_help = !ctx.first_help;
  lib.help_line(ctx.first_help ? help_text::first : help_text::second);
}

// Queues the commands of a cut (last delivered first). The cut's own
// toggle_mark would end a block marked already, and its delete_right
// then delete one character: such a block is let go first.
void queue_cut(library& lib, const editing_context& ctx, std::initializer_list<int> commands) {
  for (int c : commands) queue_command(lib, c);
  // Pushed after the cut's commands, so it is delivered ahead of them. open_text may be null,
  // hence the test before mark_on.
  if (ctx.open_text && ctx.open_text->mark_on) queue_command(lib, edit_command::toggle_mark);
}

}  // namespace

void queue_char(library& lib, std::uint8_t c) { lib.push_event(input_event::character(c)); }

void queue_command(library& lib, int n) { lib.push_event(input_event::command(n)); }

void install_startup_commands(library& lib, settings&, const startup_handlers& h) {
  lib.install_handler(command::dos_shell, h.dos_shell);
  lib.install_handler(command::dos_command, h.dos_command);
  lib.install_handler(command::about_box, h.about_box);
  lib.install_handler(command::cursor_switch, [&lib] { cursor_switch(lib); });
  for (const binding& b : editor_bindings) lib.bind_key(editor_context, b.key, b.command);
}

int run_editor(library& lib, settings& set, editing_context& ctx, text_buffer& text,
               const std::string& file_name) {
  ctx.macros_installed = 0;
  // Stops at the first empty slot: with slots 1, 2 and 4 filled, only 1 and 2 get handlers.
  for (int k = 1; k <= macro_slots && !set.macros[static_cast<std::size_t>(k - 1)].empty(); ++k) {
    const std::string& macro = set.macros[static_cast<std::size_t>(k - 1)];
    // Macro 1 is 0x26 + 1 = 0x27, command::first_macro. The handler refers to the text in set, so
    // set must stay alive until it is withdrawn.
    lib.install_handler(command::dos_command + k, [&lib, &macro] { queue_text(lib, macro); });
    ctx.macros_installed = k;
  }
  lib.help_line(help_text::first);
  ctx.first_help = true;
  ctx.import.next = 1;
  lib.install_handler(command::help_line, [&lib, &ctx] { switch_help_line(lib, ctx); });
  lib.install_handler(command::import_file, [&lib, &set, &ctx] { import_file(lib, set, ctx.import); });
  // Cut line: line_home, toggle_mark, line_end, char_right, delete_right.
  lib.install_handler(command::cut_line, [&lib, &ctx] {
    // Listed backwards for queueing. The char_right after line_end takes the line's end into the
    // block, so cutting "one" from "one\ntwo" removes "one\n".
    queue_cut(lib, ctx, {edit_command::delete_right, edit_command::char_right, edit_command::line_end,
                    edit_command::toggle_mark, edit_command::line_home});
  });
  // Cut word: char_right, word_left, toggle_mark, word_right, delete_right.
  lib.install_handler(command::cut_word, [&lib, &ctx] {
    queue_cut(lib, ctx, {edit_command::delete_right, edit_command::word_right,
                    edit_command::toggle_mark, edit_command::word_left, edit_command::char_right});
  });
  // Kept so that the caller's idle routine, possibly none, can be put back after editing.
  const routine previous_idle = lib.idle_routine();
  lib.set_idle_routine([&lib, &ctx] {
    status_indicators(lib, ctx);
    lib.default_idle();
  });

  const int result = edit_text(
      lib, set, ctx, lib.message_centre_row() - 1, 0, lib.screen_rows() - lib.reserved_rows() - 3,
      default_text_width, std::string(), text, set.text_limit,
      [&lib](int r, text_buffer& t, const std::string& n) { return save_on_end(lib, r, t, n); },
      file_name);

  lib.set_idle_routine(previous_idle);
  // cursor_switch is not in this list because start-up installed it, and it stays in force after
  // editing.
  for (int c : {command::help_line, command::import_file, command::cut_line, command::cut_word})
    lib.withdraw_handler(c);
  // Goes by the recorded count, not by the macro texts, so the handlers withdrawn are those
  // installed above.
  for (int k = 1; k <= ctx.macros_installed; ++k) lib.withdraw_handler(command::dos_command + k);
  ctx.macros_installed = 0;
  // Editing can end while an import still has pieces to deliver; this drops the rest along with
  // its handler and progress window.
  if (ctx.import.buffer.bytes) end_import(lib, ctx.import);
  return result;
}

}  // namespace dov::kwil
