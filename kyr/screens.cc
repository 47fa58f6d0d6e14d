// The area list, the letter list, the letter window and the smaller
// lists (replies, bulletins) with the keys each takes.
#include <algorithm>
#include <cstdio>
#include <optional>

#include "common/version.h"
#include "common/window.h"
#include "formats/reply_record.h"
#include "kyr/letter_order.h"
#include "kyr/session.h"
#include "kyr/ui.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace dov::kyr {
namespace {

namespace kb = keyboard;

// Given to ask_line by change_reply, these are the lengths at which set_subject and set_addressee
// cut: the subject gives up one byte for its NUL, the addressee may fill its field.
constexpr std::size_t subject_limit = reply::reply_subject_size - 1;
constexpr std::size_t addressee_limit = reply::reply_addressee_size;

std::string title_of(const session& s) {
  std::string t = "  Kyr mail reader  v " + std::string(version_text) + "   " + s.bag.board_name();
  if (!s.bag.board_id().empty()) t += " (" + s.bag.board_id() + ")";
  t += "   node ";
  t.push_back(s.bag.node());
  return t;
}

// At least one row, so that a very low window still gives the lists a page to move by.
int page_rows() { return std::max(1, win::rows() - 1); }  // the first row holds the headings

std::string number_text(long n, int width) {
  char buf[24];
  // The width is a minimum: a number with more digits is printed whole and pushes the rest of its
  // row to the right.
  std::snprintf(buf, sizeof buf, "%*ld", width, n);
  return buf;
}

// Flipping bit 0x20 turns 't' (0x74) into 'T' (0x54), so both cases match. `c` must be a letter;
// for signs such as '/' the flipped code would be some other key, which is why those are compared
// directly.
bool is_letter_key(int key, char c) { return key == c || key == (c ^ 0x20); }

// The areas the list shows.
struct area_row {
  // Set for the one row that stands for the waiting replies. Its `area` is then 0 without meaning
  // area 0, so test this before using `area`.
  bool replies = false;
  int area = 0;
};

int replies_in(const session& s, int area) {
  int n = 0;
  for (const stored_reply& r : s.replies)
    if (r.record.conference == area) ++n;
  return n;
}

// Both number and area must agree, as a letter is looked up by the two together. The replies are
// gone through for each letter row drawn, so the mark follows a new or deleted reply without being
// stored.
bool replied_to(const session& s, std::size_t letter) {
  const formats::index_entry& e = s.bag.entry(letter);
  for (const stored_reply& r : s.replies)
    if (r.record.reference == e.number && r.record.conference == e.area) return true;
  return false;
}

std::string area_label(const session& s, int area) {
  const std::string& name = s.bag.area_name(area);
  // The fallback name is also what the area filter searches, so an area without a name can still
  // be found, for example by "Area 12".
  return name.empty() ? (area == 0 ? "Personal mail and bulletins" : "Area " + std::to_string(area)) : name;
}

std::vector<area_row> area_rows(const session& s, bool all, const formats::text_finder* filter) {
  std::vector<area_row> rows;
  // The replies row comes first and is there whenever a reply waits, whatever the filter says.
  if (!s.replies.empty()) rows.push_back({true, 0});
  for (int a = 0; a < area_count; ++a) {
    const bool has_letters = !s.bag.letters_of(a).empty();
    // An area with letters is always let through here, named or not. One without letters needs
    // both `all` and a name, so unused numbers do not fill the list.
    if (!has_letters && !(all && !s.bag.area_name(a).empty())) continue;
    if (filter && !filter->found_in(area_label(s, a))) continue;
    rows.push_back({false, a});
  }
  return rows;
}

std::string area_line(const session& s, const area_row& r) {
  // The 61 columns are those of an area row before its last number: 5 + 2 + 30 + 8 + 8 + 8. The
  // count of replies thus ends under the same heading as the areas' own counts.
  if (r.replies) return fit("       Replies waiting to be packed", 61) + number_text(static_cast<long>(s.replies.size()), 8);
  const area_counts c = s.bag.counts(r.area);
  return number_text(r.area, 5) + "  " + fit(area_label(s, r.area), 30) + number_text(c.letters, 8) +
         number_text(c.unread, 8) + number_text(c.to_you, 8) + number_text(replies_in(s, r.area), 8);
}

// Letter list rows.
std::string letter_line(session& s, std::size_t i) {
  const formats::entry_head& h = s.bag.head(i);
  // Each mark has its own place, so they can stand together: '*' unread, 'Y' to the user, 'R'
  // answered by a waiting reply.
  std::string marks = "   ";
  if (!s.bag.is_read(i)) marks[0] = '*';
  if (s.bag.to_you(i)) marks[1] = 'Y';
  if (replied_to(s, i)) marks[2] = 'R';
  // The widths must match the heading letter_list prints. Nine columns for the date keep "04 Jul
  // 91" and drop the time.
  return marks + number_text(s.bag.entry(i).number, 6) + "  " + fit(h.from, 18) + " " + fit(h.to, 16) + " " +
         fit(h.subject, 21) + " " + fit(h.date, 9);
}

// The letter window --------------------------------------------------------

struct letter_context {
  // Belongs to the caller and must outlive the context. read_letters moves `at` through it, and
  // the caller puts its bar there afterwards.
  std::vector<std::size_t>* letters;  // the list the letter is in
  std::size_t at;                     // its place there
};

const std::vector<std::string> letter_help = {
    "Up Down PgUp PgDn Home End  scroll",    "Space   page on, then the next letter",
    "+ Right   next letter",                 "- Left    previous letter",
    "T         the letter this one answers", "U         read / unread",
    "S         save as a text file",         "R         reply",
    "N         reply privately",             "E         write a new letter",
    "/ >       find a text, find again",     "Esc       back to the list",
};

void draw_letter(session& s, std::size_t i, const formats::entry_text& t, std::size_t top) {
  paint_page(title_of(s), " " + area_label(s, s.bag.entry(i).area) + " ",
             " Esc List  Space Page  +- Next  R Reply  N Private  E New  T Thread  U Unread");
  // Four lines of the head and the rule beneath them. read_letters takes the same 5 from the
  // window's rows for its page, so the two must change together or scrolling would skip or repeat
  // lines.
  const int head_rows = 5;
  for (int r = 0; r < 4; ++r) {
    std::string line = t.head_lines[static_cast<std::size_t>(r)];
    // The whole subject, when the body gave one longer than the head's field.
    if (r == 2 && t.head.subject.size() > 25) line = " Subject:  " + t.head.subject;
    win::put_text(r, 0, fit(line, static_cast<std::size_t>(win::columns())), colour::heading);
  }
  // 0xC4 is the horizontal line of the PC character set. The damage note, when there is one, is
  // written over this rule and so takes no row from the body.
  win::put_text(4, 0, std::string(static_cast<std::size_t>(win::columns()), '\xC4'), colour::frame);
  if (t.hurt != formats::damage::none)
    win::put_text(4, 2, " Damaged: " + std::string(formats::damage_text(t.hurt)) + " ", colour::box);
  const int body_rows = win::rows() - head_rows;
  for (int r = 0; r < body_rows; ++r) {
    const std::size_t k = top + static_cast<std::size_t>(r);
    // `top` is the first body line shown; a body that ends before the window does leaves the
    // remaining rows as paint_page left them.
    if (k >= t.body.size()) break;
    const std::string& line = t.body[k];
    const std::size_t gt = line.find('>');
    // A '>' among the first six characters marks a quote, which covers the prefix quote_letter
    // writes: in " JQS> " it is at index 4. A '>' further on is taken as ordinary text.
    const bool quoted = gt != std::string::npos && gt < 6;
    win::put_text(head_rows + r, 0, line, quoted ? colour::quote : colour::text);
  }
}

// The default name a saved letter gets.
std::string save_name(const session& s, std::size_t i) { return std::to_string(s.bag.entry(i).number) + ".TXT"; }

void save_letter(session& s, std::size_t i, const formats::entry_text& t) {
  std::string name = save_name(s, i);
  if (!ask_line("Save to file: ", name, files::max_path_length) || name.empty()) return;
  // Opened for appending, so saving several letters under one name collects them in one file; the
  // empty line written last keeps them apart.
  std::FILE* f = files::open_append(name, files::name_case::as_given);
  std::string out;
  for (const std::string& l : t.head_lines) out += l + "\r\n";
  out += "\r\n";
  for (const std::string& l : t.body) out += l + "\r\n";
  out += "\r\n";
  const bool ok = f && std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // The file is closed even after a short write. The result counts because buffered output may
  // fail only when it is flushed here.
  const bool closed = f && std::fclose(f) == 0;
  notice(ok && closed ? "Saved to " + name : "Cannot write " + name);
}

// Gives a place in `letters`, not the letter's own index, and leaves `found` alone on failure.
// Without a search text it returns false and says nothing, so '>' before a first search has no
// effect.
bool find_next(session& s, std::vector<std::size_t>& letters, std::size_t from, std::size_t& found) {
  if (s.search_text.empty()) return false;
  const long k = find_in_letters(s.bag, letters, from, formats::text_finder(s.search_text));
  if (k < 0) {
    notice("\"" + s.search_text + "\" not found");
    return false;
  }
  found = static_cast<std::size_t>(k);
  return true;
}

bool ask_search(session& s) {
  std::string text = s.search_text;
  // The session's text is replaced only when the question was answered with something, so a search
  // given up keeps the last one for '>'. The comma makes the whole expression true after the
  // assignment.
  return ask_line("Find: ", text, 60) && !text.empty() && (s.search_text = text, true);
}

// Shows letters of the list from `ctx.at` on until Esc; ctx.at is where
// the user left.
void read_letters(session& s, letter_context& ctx) {
  std::vector<std::size_t>& letters = *ctx.letters;
  // No letter has this index, so the first round always loads one.
  std::size_t shown = SIZE_MAX;
  formats::entry_text t;
  std::size_t top = 0;
  for (;;) {
    if (ctx.at >= letters.size()) return;
    const std::size_t i = letters[ctx.at];
    // Text, read mark and scroll position are set only when another letter comes up, not on each
    // key. If this ran every round, the U key's "unread" would be undone at once and scrolling
    // would jump back to the top.
    if (shown != i) {
      t = s.bag.text(i);
      s.bag.set_read(i, true);
      top = 0;
      shown = i;
    }
    draw_letter(s, i, t, top);
    const std::size_t page = static_cast<std::size_t>(std::max(1, win::rows() - 5));
    // The highest `top` that still fills the page: 100 lines on a page of 20 give 80. A body that
    // fits gives 0, and then neither the arrows nor paging move it.
    const std::size_t last_top = t.body.size() > page ? t.body.size() - page : 0;
    const int key = kb::read_key();
    if (key == kb::key_esc) return;
    if (key == kb::key_up) {
      if (top > 0) --top;
    } else if (key == kb::key_down) {
      if (top < last_top) ++top;
    } else if (key == kb::key_pgup) {
      // Compared before subtracting because the values are unsigned: 5 less a page of 20 would
      // wrap round to a huge number.
      top = top > page ? top - page : 0;
    } else if (key == kb::key_pgdn) {
      top = std::min(top + page, last_top);
    } else if (key == kb::key_home) {
      top = 0;
    } else if (key == kb::key_end) {
      top = last_top;
    } else if (key == ' ') {
      // Space pages to the end of the letter first, then goes to the next one, and after the last
      // letter returns to the list.
      if (top < last_top) {
        top = std::min(top + page, last_top);
      } else if (ctx.at + 1 < letters.size()) {
        ++ctx.at;
      } else {
        return;
      }
    } else if (key == '+' || key == kb::key_right) {
      if (ctx.at + 1 < letters.size()) ++ctx.at;
    } else if (key == '-' || key == kb::key_left) {
      if (ctx.at > 0) --ctx.at;
    } else if (is_letter_key(key, 't')) {
      const formats::index_entry& e = s.bag.entry(i);
      // A reference of 0 means the letter answers none, so nothing is looked up.
      const auto target = e.reference ? s.bag.find_number(e.area, e.reference) : std::nullopt;
      // Finding the letter in the mailbag is not enough. The caller's list may leave it out
      // through a filter or unread only, and `ctx.at` can name only a place in that list.
      const auto place = target ? std::find(letters.begin(), letters.end(), *target) : letters.end();
      if (place != letters.end()) {
        ctx.at = static_cast<std::size_t>(place - letters.begin());
      } else {
        notice(e.reference ? "Letter " + std::to_string(e.reference) + " is not in this list" : "This letter answers none");
      }
    } else if (is_letter_key(key, 'u')) {
      s.bag.set_read(i, !s.bag.is_read(i));
    } else if (is_letter_key(key, 's')) {
      save_letter(s, i, t);
    } else if (is_letter_key(key, 'r') || is_letter_key(key, 'n')) {
      reply_to(s, i, is_letter_key(key, 'n'));
    } else if (is_letter_key(key, 'e')) {
      write_new(s, s.bag.entry(i).area);
    } else if (key == '/' || key == '>') {
      std::size_t found = 0;
      // Both keys start after the letter shown, or a search for text it holds would stay where it
      // is. In the letter list '/' starts on the bar's letter instead.
      if ((key == '>' || ask_search(s)) && find_next(s, letters, ctx.at + 1, found)) ctx.at = found;
    } else if (key == kb::key_f1) {
      show_lines_box(" Letter keys ", letter_help);
    }
  }
}

// The letter list ----------------------------------------------------------

const std::vector<std::string> list_help = {
    "Enter      read the letter",          "Up Down PgUp PgDn Home End",
    "$          order: number, subject, from, date",
    "L          unread only / all",        "/ >        find a text, find again",
    "|          only letters holding a text",
    "E          write a new letter",       "Esc        back to the areas",
};

void letter_list(session& s, int area, std::optional<std::size_t> start_on) {
  // Order, filter and unread only last for one visit: each opening of an area starts by number
  // with all its letters.
  letter_order order = letter_order::number;
  bool unread_only = false;
  std::string filter;
  std::vector<std::size_t> letters;
  list_state list;
  // Collects, sorts and only then places the bar. `keep` is a letter's index and not a row, since
  // filtering and sorting move the rows.
  auto rebuild = [&](std::optional<std::size_t> keep) {
    letters.clear();
    const std::optional<formats::text_finder> finder =
        filter.empty() ? std::nullopt : std::optional<formats::text_finder>(filter);
    for (const std::size_t i : s.bag.letters_of(area)) {
      // The kept letter stays even when it is read, so switching to unread only does not take away
      // the letter under the bar. With no `keep` the comparison is true for every letter.
      if (unread_only && s.bag.is_read(i) && keep != i) continue;
      if (finder && !finder->found_in(s.bag.bytes(i))) continue;
      letters.push_back(i);
    }
    sort_letters(s.bag, letters, order);
    int bar = 0;
    if (keep) {
      // The kept letter is always in the list: the unread test spares it, and callers pass either
      // a row already through the filter or, at the start, a letter of this area with no filter
      // set.
      bar = static_cast<int>(std::find(letters.begin(), letters.end(), *keep) - letters.begin());
    } else {
      // With nothing to keep, the bar goes to the first unread letter in the chosen order, or to
      // the top when all are read.
      const auto first_unread = std::find_if(letters.begin(), letters.end(), [&](std::size_t i) { return !s.bag.is_read(i); });
      if (first_unread != letters.end()) bar = static_cast<int>(first_unread - letters.begin());
    }
    list.reset(static_cast<int>(letters.size()), bar);
  };
  rebuild(start_on);
  for (;;) {
    std::string frame = " " + area_label(s, area) + " - " + std::to_string(letters.size()) + " letters, by " +
                        std::string(order_name(order)) + (unread_only ? ", unread" : "") +
                        (filter.empty() ? "" : ", holding \"" + filter + "\"") + " ";
    paint_page(title_of(s), frame,
               " Enter Read  Esc Areas  $ Order  L Unread  / Find  > Again  | Filter  E New  F1");
    win::put_text(0, 0, "Mrk   Num  From               To               Subject               Date", colour::heading);
    const int page = page_rows();
    const int top = list.top(page);
    for (int r = 0; r < page && top + r < list.count(); ++r) {
      const std::size_t i = letters[static_cast<std::size_t>(top + r)];
      const bool bar = top + r == list.bar();
      // The bar's colour wins over the unread one. The read state is asked for again on each
      // paint, so a letter just read changes colour with no rebuild.
      win::put_text(1 + r, 0, fit(letter_line(s, i), static_cast<std::size_t>(win::columns())),
                    bar ? colour::bar : (s.bag.is_read(i) ? colour::text : colour::unread));
    }
    if (letters.empty()) win::put_text(2, 2, "No letters to show (L shows all)", colour::heading);
    const int key = next_list_key(list, 1, page);
    // A key the list took for its own movement, or none at all, leads straight back to painting.
    if (key == 0 || list.press(key, page)) continue;
    if (key == kb::key_esc) return;
    // Stays empty for an empty list, where the bar names no letter. Enter then does nothing, and
    // the rebuilds place the bar themselves.
    const std::optional<std::size_t> current =
        letters.empty() ? std::nullopt : std::optional<std::size_t>(letters[static_cast<std::size_t>(list.bar())]);
    if (key == kb::key_enter && current) {
      letter_context ctx{&letters, static_cast<std::size_t>(list.bar())};
      read_letters(s, ctx);
      // The list was not rebuilt meanwhile, so `ctx.at` is still a valid row. With unread only on,
      // letters just read stay in view until `$`, L or `|` builds the list anew.
      list.set_bar(static_cast<int>(ctx.at));
    } else if (key == '$') {
      // Steps to the next order and from the last back to the first. The cast needs the orders
      // numbered from 0 to letter_order_count - 1 without gaps.
      order = static_cast<letter_order>((static_cast<int>(order) + 1) % letter_order_count);
      rebuild(current);
    } else if (is_letter_key(key, 'l')) {
      unread_only = !unread_only;
      rebuild(current);
    } else if (key == '|') {
      std::string text = filter;
      if (ask_line("Only letters holding: ", text, 60)) {
        // An empty answer is accepted here and takes the filter away; only a question given up
        // leaves it as it was.
        filter = text;
        // The letter under the bar may not hold the new text, so none is kept.
        rebuild(std::nullopt);
      }
    } else if (key == '/' || key == '>') {
      std::size_t found = 0;
      // '/' may find the letter under the bar, while '>' begins one below it so that repeating the
      // search moves on.
      const std::size_t from = letters.empty() ? 0 : static_cast<std::size_t>(list.bar()) + (key == '>' ? 1 : 0);
      if ((key == '>' || ask_search(s)) && find_next(s, letters, from, found)) list.set_bar(static_cast<int>(found));
    } else if (is_letter_key(key, 'e')) {
      write_new(s, area);
    } else if (key == kb::key_f1) {
      show_lines_box(" Letter list keys ", list_help);
    }
  }
}

// Replies and bulletins ----------------------------------------------------

std::string reply_line(const session& s, const stored_reply& r) {
  return number_text(r.record.number, 4) + (r.record.flags & reply::reply_flag_private ? " P " : "   ") +
         fit(area_label(s, r.record.conference), 20) + " " + fit(r.record.addressee, 18) + " " + r.record.subject;
}

void change_reply(session& s, std::size_t k) {
  stored_reply& r = s.replies[k];
  std::string subject = r.record.subject, to = r.record.addressee;
  // Nothing is changed until both questions are answered; giving up either one drops the whole
  // change.
  if (!ask_line("Subject: ", subject, subject_limit) || !ask_line("To: ", to, addressee_limit)) return;
  // The change is made on a copy and written out first. The session takes the copy over only when
  // the write is done, so memory and file keep agreeing when the write is refused or fails.
  std::vector<stored_reply> changed = s.replies;
  changed[k].set_subject(subject);
  changed[k].set_addressee(to);
  const reply_write w = rewrite_replies(changed);
  if (w == reply_write::done) {
    s.replies = std::move(changed);
  } else {
    notice(w == reply_write::busy ? "Another program is working on the replies" : "Cannot write Response.Kyr");
  }
}

void delete_reply(session& s, std::size_t k) {
  if (!ask_yes_no("Delete reply " + std::to_string(s.replies[k].record.number) + "? (Y/N)")) return;
  std::vector<stored_reply> rest = s.replies;
  // Taken before the erase, after which place k holds the next reply or none at all.
  const std::uint16_t number = rest[k].record.number;
  rest.erase(rest.begin() + static_cast<long>(k));
  const reply_write w = rewrite_replies(rest);
  if (w != reply_write::done) {
    notice(w == reply_write::busy ? "Another program is working on the replies" : "Cannot write Response.Kyr");
    return;
  }
  // The text goes last. If it went first and the records could not be written, a reply would be
  // left in the list without its text.
  files::remove(reply::reply_text_name(number));
  s.replies = std::move(rest);
}

void replies_list(session& s) {
  list_state list;
  list.reset(static_cast<int>(s.replies.size()), 0);
  // Deleting the last reply ends the list, and the row lookups below never meet an empty one.
  while (!s.replies.empty()) {
    // The count is taken again each round because the actions below can change the replies; the
    // bar's old place is handed on.
    list.reset(static_cast<int>(s.replies.size()), list.bar());
    paint_page(title_of(s), " Replies waiting to be packed ",
               " Enter Edit  C Change subject/addressee  Del Delete  P Pack  Esc Areas");
    win::put_text(0, 0, " Num   Area                 To                 Subject", colour::heading);
    const int page = page_rows();
    const int top = list.top(page);
    for (int r = 0; r < page && top + r < list.count(); ++r)
      win::put_text(1 + r, 0,
                    fit(reply_line(s, s.replies[static_cast<std::size_t>(top + r)]),
                        static_cast<std::size_t>(win::columns())),
                    top + r == list.bar() ? colour::bar : colour::text);
    const int key = next_list_key(list, 1, page);
    if (key == 0 || list.press(key, page)) continue;
    const std::size_t k = static_cast<std::size_t>(list.bar());
    if (key == kb::key_esc) return;
    if (key == kb::key_enter) {
      edit_reply(s, k);
    } else if (is_letter_key(key, 'c')) {
      change_reply(s, k);
    } else if (key == kb::key_del) {
      delete_reply(s, k);
    } else if (is_letter_key(key, 'p')) {
      pack_replies(s);
      // Leaves whatever packing came to, and run_area_list then builds its rows anew from the
      // replies that remain.
      return;
    }
  }
}

// Bulletin entries: those of area 0 that Qwk2Kyr made from the packet's
// "Blt-*" files.
void bulletins(session& s) {
  std::vector<std::size_t> found;
  for (const std::size_t i : s.bag.letters_of(0))
    if ((s.bag.entry(i).flags & formats::index_layout::to_user) && files::wildcard_match("Blt-*.*", s.bag.head(i).subject))
      found.push_back(i);
  if (found.empty()) {
    notice("No bulletins in this mailbag");
    return;
  }
  list_state list;
  list.reset(static_cast<int>(found.size()), 0);
  for (;;) {
    paint_page(title_of(s), " Bulletins ", " Enter Read  Esc Areas");
    const int page = page_rows();
    const int top = list.top(page);
    win::put_text(0, 0, "  Num  File                       Date", colour::heading);
    for (int r = 0; r < page && top + r < list.count(); ++r) {
      const std::size_t i = found[static_cast<std::size_t>(top + r)];
      win::put_text(1 + r, 0,
                    fit(number_text(s.bag.entry(i).number, 5) + "  " + fit(s.bag.head(i).subject, 26) + " " +
                            s.bag.head(i).date,
                        static_cast<std::size_t>(win::columns())),
                    top + r == list.bar() ? colour::bar : colour::text);
    }
    const int key = next_list_key(list, 1, page);
    if (key == 0 || list.press(key, page)) continue;
    if (key == kb::key_esc) return;
    if (key == kb::key_enter) {
      // `found` holds letter indexes like any letter list, so the letter window works on it
      // unchanged: Space, + and - go from bulletin to bulletin and pass over other letters of area
      // 0.
      letter_context ctx{&found, static_cast<std::size_t>(list.bar())};
      read_letters(s, ctx);
      list.set_bar(static_cast<int>(ctx.at));
    }
  }
}

// The welcome and news texts: the summary file up to its list heading.
void board_texts(session& s) {
  const std::optional<std::string> bytes = read_file(node_file(summary_pattern, s.bag.node()), 4 << 20);
  std::vector<std::string> lines;
  if (bytes) {
    std::string_view rest = *bytes;
    // 0x1A is the DOS end-of-file mark; whatever follows it is not text and is cut off.
    if (const std::size_t eof = rest.find('\x1A'); eof != std::string_view::npos) rest = rest.substr(0, eof);
    while (!rest.empty()) {
      const std::size_t lf = rest.find('\n');
      std::string_view line = rest.substr(0, lf);
      // A last line without a line feed needs its own case: npos + 1 is 0, which would remove
      // nothing and keep the loop going for ever.
      rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      // Only a line that is exactly this heading ends the text. Without one, the whole file is
      // shown.
      if (line == "Messages that you selected to read") break;
      lines.emplace_back(line);
    }
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  // True for a missing file, for one that begins with the heading, and for one of empty lines
  // only, since those at the end were dropped just before.
  if (lines.empty()) {
    notice("The board sent no welcome or news text");
    return;
  }
  std::size_t top = 0;
  for (;;) {
    paint_page(title_of(s), " Welcome and news ", " Up Down PgUp PgDn Home End  Esc Areas");
    // This window has no heading row, so it uses all the rows where the lists use page_rows.
    const std::size_t page = static_cast<std::size_t>(win::rows());
    const std::size_t last_top = lines.size() > page ? lines.size() - page : 0;
    for (std::size_t r = 0; r < page && top + r < lines.size(); ++r)
      win::put_text(static_cast<int>(r), 0, lines[top + r], colour::text);
    const int key = kb::read_key();
    if (key == kb::key_esc) return;
    if (key == kb::key_up && top > 0) --top;
    if (key == kb::key_down && top < last_top) ++top;
    if (key == kb::key_pgup) top = top > page ? top - page : 0;
    if (key == kb::key_pgdn || key == ' ') top = std::min(top + page, last_top);
    if (key == kb::key_home) top = 0;
    if (key == kb::key_end) top = last_top;
  }
}

const std::vector<std::string> area_help = {
    "Enter      open the area (or the replies)", "Up Down PgUp PgDn Home End",
    "L          areas with letters / all areas",  "/ >        find a text in every area, again",
    "|          only areas whose name holds a text",
    "B          bulletins",                       "W          the board's welcome and news",
    "P          pack the replies",                "I          fetch a new packet",
    "Esc        leave",
};

// Search from area row `from` on; opens the area at the letter found.
void search_areas(session& s, const std::vector<area_row>& rows, std::size_t from) {
  const formats::text_finder finder(s.search_text);
  // Goes down from `from`, that row included, and does not come round to the rows above. Only rows
  // in the list are searched, so areas the filter hides are not looked at.
  for (std::size_t r = from; r < rows.size(); ++r) {
    // This row carries area 0 only as a default; without the test, area 0 would be searched in its
    // place.
    if (rows[r].replies) continue;
    const std::vector<std::size_t>& letters = s.bag.letters_of(rows[r].area);
    const long k = find_in_letters(s.bag, letters, 0, finder);
    if (k >= 0) {
      // The letter list opens with its bar on the letter found and runs until the user leaves it,
      // and then the search is over.
      letter_list(s, rows[r].area, letters[static_cast<std::size_t>(k)]);
      return;
    }
  }
  notice("\"" + s.search_text + "\" not found");
}

}  // namespace

// Holds the outermost key loop; the other screens are called from it and return to it. `rows` is a
// copy of what was there when it was built, so it is built anew after actions that can alter the
// areas or replies shown. Reading changes marks only in memory, and this function has them saved
// once a screen that opens letters returns.
void run_area_list(session& s) {
  bool all = false;
  std::string filter;
  list_state list;
  std::vector<area_row> rows;
  // Places the bar in one of two ways: on the first area with unread letters, used once at the
  // start with `keep_area` ignored, or else back on `keep_area`. The area is remembered and not
  // the row, because the replies row and the filter shift the rows.
  auto rebuild = [&](int keep_area, bool first_unread) {
    const std::optional<formats::text_finder> finder =
        filter.empty() ? std::nullopt : std::optional<formats::text_finder>(filter);
    // The pointer leads to the local finder, which is enough because area_rows uses it only during
    // the call.
    rows = area_rows(s, all, finder ? &*finder : nullptr);
    int bar = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      // The replies row never matches, so after leaving the replies, whose area is 0, the bar goes
      // to area 0 if that is listed and to the top row if not.
      const bool hit = first_unread ? (!rows[r].replies && s.bag.counts(rows[r].area).unread > 0)
                                    : (!rows[r].replies && rows[r].area == keep_area);
      if (hit) {
        bar = static_cast<int>(r);
        break;
      }
    }
    list.reset(static_cast<int>(rows.size()), bar);
  };
  rebuild(0, true);
  for (;;) {
    paint_page(title_of(s), all ? " All areas " : " Areas with letters ",
               " Enter Open  L All  / Find  | Filter  B Bulletins  W News  P Pack  I Fetch  F1");
    // Comes after paint_page, which would otherwise paint over it, and is repeated each round as
    // long as the mailbag is open.
    if (s.bag.header_damaged())
      show_key_row(" Damaged mailbag: its header names no maker; what can be read is shown", colour::box);
    win::put_text(0, 0, " Area  Name                           Letters  Unread  To you Replies", colour::heading);
    const int page = page_rows();
    const int top = list.top(page);
    for (int r = 0; r < page && top + r < list.count(); ++r)
      win::put_text(1 + r, 0,
                    fit(area_line(s, rows[static_cast<std::size_t>(top + r)]), static_cast<std::size_t>(win::columns())),
                    top + r == list.bar() ? colour::bar : colour::text);
    if (rows.empty()) win::put_text(2, 2, "No areas to show (L shows all)", colour::heading);
    const int key = next_list_key(list, 1, page);
    if (key == 0 || list.press(key, page)) continue;
    // A copy, since the rebuilds below replace `rows`. For an empty list it is a plain area 0,
    // which serves only as the place to return to; Enter tests for rows itself.
    const area_row current = rows.empty() ? area_row{} : rows[static_cast<std::size_t>(list.bar())];
    if (key == kb::key_esc) {
      // Answering no still leaves, and the replies stay in their file.
      if (!s.replies.empty() && ask_yes_no("Pack the replies now? (Y/N)")) pack_replies(s);
      return;
    }
    if (key == kb::key_enter && !rows.empty()) {
      if (current.replies) {
        replies_list(s);
      } else {
        letter_list(s, current.area, std::nullopt);
        // The letter window marks each letter it opens as read, and neither it nor the letter list
        // saves that. The replies list opens no letters of the mailbag and needs no saving.
        s.bag.save_marks();
      }
      rebuild(current.area, false);
    } else if (is_letter_key(key, 'l')) {
      all = !all;
      rebuild(current.area, false);
    } else if (key == '|') {
      std::string text = filter;
      if (ask_line("Only areas holding: ", text, 60)) {
        filter = text;
        rebuild(current.area, false);
      }
    } else if (key == '/' || key == '>') {
      // search_areas does not test for an empty text as find_next does, so '>' is held back here
      // until there is one.
      if ((key == '>' && !s.search_text.empty()) || (key == '/' && ask_search(s))) {
        search_areas(s, rows, static_cast<std::size_t>(list.bar()));
        s.bag.save_marks();
        rebuild(current.area, false);
      }
    } else if (is_letter_key(key, 'b')) {
      bulletins(s);
      // Bulletins are letters of area 0 and are marked as read in the same window, so their marks
      // are saved too.
      s.bag.save_marks();
    } else if (is_letter_key(key, 'w')) {
      board_texts(s);
    } else if (is_letter_key(key, 'p')) {
      pack_replies(s);
      rebuild(current.area, false);
    } else if (is_letter_key(key, 'i')) {
      fetch_packet(s);
      // Fetching may change which areas have letters, so the rows are built again and the bar goes
      // back to the same area number if it is still listed.
      rebuild(current.area, false);
    } else if (key == kb::key_f1) {
      show_lines_box(" Area list keys ", area_help);
    }
  }
}

}  // namespace dov::kyr
