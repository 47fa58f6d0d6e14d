/*
 * Carries one run of the reader from the command line to the way out, and hands editing, packing
 * and converting to child programs. parse_args feeds start_up, which enters the mail directory,
 * makes $$Active.Kyr and registers last_steps; choose_node and open_mailbag rely on that directory
 * and come after it. Packing and fetching save the read marks before the child runs and load the
 * mailbag and replies again after it. active_path and running tell the exit steps what is still to
 * be done, and finish clears both.
 */
#include "kyr/session.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/fatal_error.h"
#include "common/window.h"
#include "formats/reply_record.h"
#include "kyr/ui.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/system_info.h"
#include "platform/unit_of_work.h"

namespace dov::kyr {
namespace {

constexpr const char* active_file_name = "$$Active.Kyr";
// Zero is not a node. Letters stand here in upper case alone, so input goes through upper() before
// it is looked up.
constexpr const char* node_characters = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// One character less than the record's subject field, while an addressee may fill its field to the
// last character.
constexpr std::size_t subject_limit = reply::reply_subject_size - 1;
constexpr std::size_t addressee_limit = reply::reply_addressee_size;
constexpr int stop_status = 2;

// The path of $$Active.Kyr while it lies there; removed at every way out.
char active_path[files::max_path_length + 1] = "";

// The session whose read marks a way out saves.
session* running = nullptr;

// Emptying the path makes a second call do nothing: stop() removes the file itself, and std::exit
// may then reach last_steps, which calls this again.
void remove_active_file() {
  if (active_path[0] != '\0') files::remove(active_path);
  active_path[0] = '\0';
}

// At exit (a fatal error, the key script running out): the marks of the
// open area kept too, then $$Active.Kyr removed.
void last_steps() {
  // Null once finish() has run, so the marks are not written a second time.
  if (running) running->bag.save_marks();
  running = nullptr;
  remove_active_file();
}

// The screen is ended before the line is printed, so that the message follows the painted page
// instead of landing in it.
[[noreturn]] void stop(const std::string& line) {
  remove_active_file();
  screen::finish_for_text();
  std::fprintf(stderr, "kyr: %s\n", line.c_str());
  std::exit(stop_status);
}

// Changes plain a to z alone: 'b' (0x62) less 0x20 is 'B' (0x42). Other bytes come back as they
// are.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }

std::string reply_name(std::uint16_t number) { return reply::reply_text_name(number); }

// Replaces the whole list; an index or reference into s.replies taken before this call no longer
// holds.
void reload_replies(session& s) { s.replies = load_replies(); }

// Runs Kwil on a reply text in the mail directory, in this terminal.
bool run_kwil(session& s, const std::string& name) {
  // Success means that the child started; its exit status is not looked at. write_reply judges
  // from the file what the user did.
  const process::child_result r = process::run_child(s.program_dir + "Kwil", name);
  if (!r.started) {
    notice("Cannot start Kwil (" + s.program_dir + "kwil)");
    return false;
  }
  return true;
}

// Silent for other results. In both cases here the text file stays in the directory, so the letter
// itself is kept.
void write_notice(reply_write w, const std::string& name) {
  if (w == reply_write::busy) notice("Another program is working on the replies: " + name + " kept, not recorded");
  if (w == reply_write::failed) notice("Cannot write Response.Kyr: " + name + " kept, not recorded");
}

// The common road of R, N and E once subject and addressee are known.
void write_reply(session& s, const std::string& start_text, std::uint16_t reference, std::uint16_t area,
                 bool is_private, const std::string& to, const std::string& subject) {
  // The free number is looked for in s.replies, so that list must be current; 0 means that none is
  // free.
  const std::uint16_t number = next_reply_number(reply_numbers_in_use(s.replies));
  if (number == 0) {
    notice("99 replies are waiting: pack them (P) before writing another");
    return;
  }
  const std::string name = reply_name(number);
  // The quote must be on the disk before Kwil opens the file. A new letter has an empty start, so
  // the file is left for Kwil to make.
  if (!start_text.empty()) {
    files::unit_of_work work;
    files::output_file* out = work.replace(name, files::name_case::package);
    if (out) out->write(start_text);
    if (!out || work.commit() != nullptr || !work.committed()) {
      notice("Cannot write " + name);
      return;
    }
  }
  if (!run_kwil(s, name)) {
    // Takes back the quote file written above; with an empty start none was written.
    if (!start_text.empty()) files::remove(name);
    return;
  }
  // Kwil writes the file only when the user saves a changed text.
  const std::optional<std::string> saved = files::exists(name) ? read_file(name) : std::nullopt;
  // An unchanged quote counts as no reply: the file is removed and nothing recorded. For a new
  // letter the start is empty, so an empty file is dropped in the same way.
  if (!saved || *saved == start_text) {
    if (files::exists(name)) files::remove(name);
    return;
  }
  const std::string date = now_text();
  write_notice(append_reply(make_reply(number, reference, area, is_private, to, subject, date), date), name);
  // Without this the list would lack the new record, and the next reply could be given the same
  // number.
  reload_replies(s);
}

// "Lunch" becomes "Re: Lunch", while "RE: Lunch" stays, so answers to answers do not pile up
// prefixes.
std::string offered_subject(const std::string& subject) {
  return subject.starts_with("Re: ") || subject.starts_with("RE: ") ? subject : "Re: " + subject;
}

// Esc at the subject ends it before the addressee is asked.
bool ask_subject_and_to(std::string& subject, std::string& to) {
  return ask_line("Subject: ", subject, subject_limit) && ask_line("To: ", to, addressee_limit);
}

// A page with one list of `rows` to pick from: the index picked, -1 for Esc.
int pick_one(std::string_view frame_title, std::string_view key_row, const std::vector<std::string>& rows) {
  // The page is painted once; the loop below redraws the rows alone after a key or click.
  paint_page("  Kyr mail reader", frame_title, key_row);
  list_state list;
  list.reset(static_cast<int>(rows.size()), 0);
  for (;;) {
    const int page = std::max(1, win::rows());
    // next_list_key gets the same page size, so a click maps to the entry drawn on that row.
    const int top = list.top(page);
    for (int r = 0; r < page && top + r < list.count(); ++r)
      win::put_text(r, 0, fit("  " + rows[static_cast<std::size_t>(top + r)], static_cast<std::size_t>(win::columns())),
                    top + r == list.bar() ? colour::bar : colour::text);
    const int key = next_list_key(list, 0, page);
    // On an empty list this would give 0, an index that does not exist, so callers make sure that
    // rows holds something.
    if (key == keyboard::key_enter) return list.bar();
    if (key == keyboard::key_esc) return -1;
    // A click that moved the bar arrives as 0, which press() ignores; the next turn draws the new
    // bar.
    list.press(key, page);
  }
}

}  // namespace

reader_args parse_args(int argc, const char* const* argv) {
  reader_args a;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-n") {
      // "-n b" gives node 'B'; "-n 12" fails on its length and "-n 0" on the list. The length test
      // also keeps out "", for which strchr would find the terminating zero and accept it.
      if (i + 1 >= argc || std::strlen(argv[i + 1]) != 1 || !std::strchr(node_characters, upper(argv[i + 1][0]))) {
        a.error = "-n wants a node character (1 to 9, A to Z)";
        return a;
      }
      a.node = upper(argv[++i][0]);
    } else if (!arg.empty() && arg[0] == '-') {
      // A directory whose name begins with '-' has to be written as "./-name", since it would be
      // taken for an option here.
      a.error = "unknown option " + std::string(arg);
      return a;
    } else if (a.directory.empty()) {
      a.directory = arg;
    } else {
      a.error = "only one directory may be given";
      return a;
    }
  }
  return a;
}

void start_up(session& s, const reader_args& a) {
  // Goes straight to standard error: the screen is not started yet and there is no file to remove.
  if (!a.error.empty()) {
    std::fprintf(stderr, "kyr: %s\nUsage: kyr [-n NODE] [DIR]\n", a.error.c_str());
    std::exit(stop_status);
  }
  s.program_dir = files::directory_part(process::own_path());
  if (!a.directory.empty() && !system_info::change_directory(a.directory)) {
    std::fprintf(stderr, "kyr: cannot enter the directory %s\n", a.directory.c_str());
    std::exit(stop_status);
  }
  // The callback holds a reference, so s must live as long as a key may be waited for.
  keyboard::end_by_signal_at_key_wait([&s] { finish(s); });
  screen::init();
  if (!screen::has_output()) stop("needs a terminal (or DOV_VIDEO) to show the mailbag");
  // A full path, so that the removal does not depend on the current directory at exit.
  const std::string path = files::current_directory() + "/" + files::creation_path(active_file_name, files::name_case::package, false);
  std::FILE* f = files::create(active_file_name, files::name_case::package);
  if (!f || std::fclose(f) != 0) fatal_error(error::cannot_write, active_file_name);
  // Filled after the file was made, so an earlier stop() has nothing to remove.
  std::snprintf(active_path, sizeof active_path, "%s", files::resolve(path).c_str());
  // From here on an exit saves the marks through this pointer, so s must stay alive until finish()
  // clears it.
  running = &s;
  std::atexit(last_steps);
  win::hide_cursor();
}

char choose_node(session&, char given) {
  const std::vector<char> nodes = nodes_present();
  // A given node is not compared with the nodes found; open_mailbag ends the run if it cannot be
  // opened.
  if (given != 0) return given;
  if (nodes.empty()) fatal_error(error::cannot_open, node_file(index_pattern, '1'));
  if (nodes.size() == 1) return nodes[0];
  std::vector<std::string> rows;
  for (const char n : nodes) rows.push_back(std::string("Node ") + n);
  const int k = pick_one(" Mailbags of this directory ", " Enter Open  Esc Quit", rows);
  if (k < 0) {
    remove_active_file();
    std::exit(EXIT_SUCCESS);
  }
  return nodes[static_cast<std::size_t>(k)];
}

void open_mailbag(session& s, char node) {
  std::string problem;
  if (!s.bag.open(node, problem)) fatal_error(error::cannot_open, problem);
  reload_replies(s);
}

// The read marks written before another program takes the mailbag; false,
// with a notice, when they cannot be (the program is then not run, since
// reading the mailbag again afterwards would drop them).
bool marks_saved(session& s) {
  if (s.bag.save_marks()) return true;
  notice("Cannot write " + node_file(index_pattern, s.bag.node()) + ": the read marks are not saved");
  return false;
}

// open_mailbag takes the node by value, so it stays intact while the bag that supplied it is read
// anew.
void reopen(session& s) { open_mailbag(s, s.bag.node()); }

void finish(session& s) {
  const bool saved = s.bag.save_marks();
  // Cleared even when saving failed, so last_steps does not try again after the stop() below.
  running = nullptr;
  remove_active_file();
  end_page();
  win::blank_screen(0x07);
  // At 25 rows this is row 22 counted from 0, with two rows left below the cursor.
  screen::set_cursor(screen::rows() - 3, 0);
  win::show_cursor();
  // Comes last because it ends the process; after a good save finish() returns to its caller.
  if (!saved) stop("cannot write " + node_file(index_pattern, s.bag.node()) + ": the read marks of this run are lost");
}

void reply_to(session& s, std::size_t letter, bool is_private) {
  const formats::entry_text t = s.bag.text(letter);
  std::string subject = offered_subject(t.head.subject), to = t.head.from;
  // Esc in either prompt leaves before a number is taken or a file made.
  if (!ask_subject_and_to(subject, to)) return;
  const formats::index_entry& e = s.bag.entry(letter);
  write_reply(s, quote_letter(t, s.wrap_width), e.number, e.area, is_private, to, subject);
}

void write_new(session& s, int area) {
  std::string subject, to = "All";
  if (!ask_subject_and_to(subject, to)) return;
  // A new letter refers to no other: reference 0, not private, no quote.
  write_reply(s, "", 0, static_cast<std::uint16_t>(area), false, to, subject);
}

// k is not checked and must be below s.replies.size(). The record stays as it is, so the list
// needs no reload.
void edit_reply(session& s, std::size_t k) { run_kwil(s, reply_name(s.replies[k].record.number)); }

void pack_replies(session& s) {
  if (s.replies.empty()) {
    notice("No replies are waiting");
    return;
  }
  if (!marks_saved(s)) return;
  // A FidoNet mailbag's replies become a packet to the uplink.
  const std::string packer = s.bag.from_fidonet() ? "Kyr2Pkt" : "Kyr2Rep";
  // The packers' built-in settings are node 1's; another node is named.
  std::string tail;
  // For node '2' the tail is the mailbag's file name followed by " 2 0 0 0 11 65535"; for node '1'
  // it stays empty.
  if (s.bag.node() != '1') tail = node_file(mailbag_pattern, s.bag.node()) + " " + s.bag.node() + " 0 0 0 11 65535";
  const process::child_result r = process::run_child(s.program_dir + packer, tail);
  if (!r.started) notice("Cannot start " + packer + " (" + s.program_dir + ")");
  reopen(s);
}

void fetch_packet(session& s) {
  // QWK mail never goes into a mailbag of FidoNet mail.
  if (s.bag.from_fidonet()) {
    notice("A FidoNet mailbag: its packets come in through Pkt2Kyr");
    return;
  }
  std::vector<std::string> packets = files::find_files("*.QWK");
  for (const std::string& m : files::find_files("MESSAGES.DAT")) packets.push_back(m);
  if (packets.empty()) {
    notice("No packet (*.QWK or MESSAGES.DAT) in this directory");
    return;
  }
  const int k = pick_one(" Fetch which packet? ", " Enter Convert and add  Esc Back", packets);
  // Nothing has been run yet, so leaving here needs no reopening.
  if (k < 0) return;
  if (!marks_saved(s)) return;
  // Picking MAIL.QWK for node '1' gives "MAIL.QWK 1 0 1 0 7 65535".
  const std::string tail = packets[static_cast<std::size_t>(k)] + " " + s.bag.node() + " 0 1 0 7 65535";
  const process::child_result r = process::run_child(s.program_dir + "Qwk2Kyr", tail);
  if (!r.started) notice("Cannot start Qwk2Kyr (" + s.program_dir + "qwk2kyr)");
  reopen(s);
}

}  // namespace dov::kyr
