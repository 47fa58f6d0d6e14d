/*
 * Keeps the replies a reader has written as fixed-size records in one file, with a numbered text
 * file beside each, and builds the quoted text an answer begins with. A new reply takes its number
 * from next_reply_number, its record from make_reply and its bytes from encode_reply, and
 * append_reply adds it to the file. load_replies keeps the bytes as read next to the parsed
 * fields; the setters change both, and rewrite_replies writes those bytes back. Both writers hold
 * the directory's lock while they work.
 */
#include "kyr/replies.h"

#include <algorithm>
#include <cstdio>

#include "formats/reply_record.h"
#include "kyr/mailbag.h"
#include "platform/clock.h"
#include "platform/directory_lock.h"
#include "platform/files.h"
#include "platform/unit_of_work.h"

namespace dov::kyr {
namespace {

constexpr const char* reply_text_pattern = "??.Msg";
// Where encode_reply puts the seconds, for which the record has no field: in the test's record the
// time starts at byte 117, so they stand at 123.
constexpr std::size_t seconds_offset = reply::reply_time_offset + 6;  // after "hh:mm:"
constexpr const char* month_names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Takes the number from a reply text's name, with or without a path: "mail/07.MSG" gives 7. The
// result 0 stands for no number, given for an empty stem, one of more than two characters or one
// with anything but digits.
std::uint16_t text_number(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == 0 || dot == std::string_view::npos || dot > 2) return 0;
  unsigned n = 0;
  for (const char c : name.substr(0, dot)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + static_cast<unsigned>(c - '0');
  }
  return static_cast<std::uint16_t>(n);
}

// Overwrites one fixed field and leaves the length of `bytes` as it was. The field is cleared
// first so that nothing of a longer old text stays behind, and at most size - 1 characters go in,
// so a NUL ends it. `size` must be at least 1.
void put_field(std::string& bytes, std::size_t at, std::size_t size, std::string_view text) {
  const std::size_t n = std::min(text.size(), size - 1);
  bytes.replace(at, size, size, '\0');
  bytes.replace(at, n, text.substr(0, n));
}

// Appends one quoted line, wrapped.
void quote_line(std::string& out, const std::string& prefix, std::string_view line, std::size_t width) {
  // The prefix counts towards the width: 20 columns less the six of " JQS> " leave 14. When the
  // prefix would leave ten columns or fewer, ten are used, so each round of the loop below can
  // take something.
  const std::size_t room = width > prefix.size() + 10 ? width - prefix.size() : 10;
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  if (line.empty()) {
    out += prefix.substr(0, prefix.size() - 1);  // no blank at the end
    out += "\r\n";
    return;
  }
  while (!line.empty()) {
    std::size_t take = line.size();
    if (take > room) {
      // The search begins at index `room`, not room - 1, so a word that ends exactly at the edge
      // still fits. With room 14, "aaa bbb ccc ddd eee" breaks at the blank at 11. A blank at 0 is
      // refused, since it would take nothing and the loop would not end.
      const std::size_t blank = line.rfind(' ', room);
      take = blank != std::string_view::npos && blank > 0 ? blank : room;
    }
    std::string_view piece = line.substr(0, take);
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    out += prefix;
    out += piece;
    out += "\r\n";
    line.remove_prefix(take);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  }
}

}  // namespace

std::uint16_t next_reply_number(const std::vector<std::uint16_t>& in_use) {
  const std::uint16_t highest = in_use.empty() ? 0 : *std::max_element(in_use.begin(), in_use.end());
  // Gaps are not filled: 2 and 7 in use give 8. From 99 on the answer is 0, which callers must
  // take as no number left.
  return highest >= highest_reply_number ? 0 : static_cast<std::uint16_t>(highest + 1);
}

std::vector<std::uint16_t> reply_numbers_in_use(const std::vector<stored_reply>& records) {
  std::vector<std::uint16_t> in_use;
  for (const stored_reply& r : records) in_use.push_back(r.record.number);
  // The texts count as well as the records, so a text without a record does not have its number
  // given out again.
  for (const std::string& name : files::find_files(reply_text_pattern))
    if (const std::uint16_t n = text_number(name)) in_use.push_back(n);
  return in_use;
}

std::string initials(std::string_view name) {
  std::string out;
  bool word_start = true;
  for (const char c : name) {
    if (c == ' ') {
      word_start = true;
      continue;
    }
    // Words that are no name ("(2:200/100)", a FidoNet sender's address) give none.
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
    if (word_start && letter && out.size() < 3) out.push_back(c);
    // Cleared by whatever character opens the word, so a letter further inside "(2:200/100)" or a
    // similar word is not taken for an initial.
    word_start = false;
  }
  return out;
}

namespace {

// The closing lines of a letter (tear line, origin line) are the writer's
// signature, not what is answered.
bool is_closing_line(std::string_view line) {
  // Three dashes count only alone or before a blank; a ruled line such as "-----" is still quoted.
  return line == "---" || line.starts_with("--- ") || line.starts_with(" * Origin: ");
}

}  // namespace

std::string quote_letter(const formats::entry_text& letter, std::size_t width) {
  std::string out = "On " + letter.head.date + ", " + letter.head.from + " wrote to " + letter.head.to + ":\r\n";
  // A name without initials gives " > ", so the prefix is never empty and quote_line can drop its
  // last character.
  const std::string prefix = " " + initials(letter.head.from) + "> ";
  std::size_t first = 0;
  const std::vector<std::string>& body = letter.body;
  // `first` skips one line, or two when an empty one follows the subject. The trimming from the
  // end stops at `first`, so a body of nothing else leaves just the opening line and the empty
  // one.
  if (!body.empty() && body[0].starts_with("Subject: ")) first = body.size() > 1 && body[1].empty() ? 2 : 1;
  std::size_t last = body.size();
  while (last > first && (body[last - 1].empty() || is_closing_line(body[last - 1]))) --last;
  for (std::size_t i = first; i < last; ++i) quote_line(out, prefix, body[i], width);
  out += "\r\n";
  return out;
}

reply_record make_reply(std::uint16_t number, std::uint16_t reference, std::uint16_t conference, bool is_private,
                        std::string_view to, std::string_view subject, std::string_view date_text) {
  reply_record r;
  r.number = number;
  r.reference = reference;
  r.conference = conference;
  r.flags = is_private ? reply::reply_flag_private : 0;
  // The addressee may fill its whole field, while the subject is cut one short to leave room for a
  // NUL.
  r.addressee = to.substr(0, reply::reply_addressee_size);
  r.subject = subject.substr(0, reply::reply_subject_size - 1);
  // Padded with blanks to 19 characters, so the copies below stay inside the string when the date
  // is short. In "05 Mar 91  14:07:36" they take "05", "Mar", "91" and "14:07"; the seconds are
  // left to encode_reply.
  std::string date(date_text.substr(0, std::min<std::size_t>(date_text.size(), 19)));
  date.resize(19, ' ');
  std::copy_n(date.data(), 2, r.day);
  std::copy_n(date.data() + 3, 3, r.month);
  std::copy_n(date.data() + 7, 2, r.year);
  std::copy_n(date.data() + 11, 5, r.time);
  return r;
}

std::string now_text() {
  const clock::date d = clock::today();
  const long t = clock::time_of_day();
  char text[32];
  // The remainders hold each number to two digits, which keeps the text at the 19 characters
  // make_reply and encode_reply cut by position. A month outside 1 to 12 is shown as Jan instead
  // of reading past the table.
  std::snprintf(text, sizeof text, "%02d %s %02d  %02ld:%02ld:%02ld", d.day % 100,
                month_names[(d.month >= 1 && d.month <= 12) ? d.month - 1 : 0], d.year % 100, t / 3600 % 24,
                t / 60 % 60, t % 60);
  return text;
}

std::string encode_reply(const reply_record& r, std::string_view date_text) {
  std::string bytes = reply::encode_reply_record(r);
  if (date_text.size() >= 19) bytes.replace(seconds_offset, 2, date_text.substr(17, 2));
  return bytes;
}

void stored_reply::set_addressee(std::string_view to) {
  record.addressee = to.substr(0, reply::reply_addressee_size);
  // The field may be full without a NUL, as Kyr2Rep reads it.
  bytes.replace(reply::reply_addressee_offset, reply::reply_addressee_size, reply::reply_addressee_size, '\0');
  bytes.replace(reply::reply_addressee_offset, record.addressee.size(), record.addressee);
}

void stored_reply::set_subject(std::string_view subject) {
  record.subject = subject.substr(0, reply::reply_subject_size - 1);
  put_field(bytes, reply::reply_subject_offset, reply::reply_subject_size, record.subject);
}

std::vector<stored_reply> load_replies() {
  std::vector<stored_reply> out;
  const std::optional<std::string> bytes = read_file(reply::response_file_name);
  if (!bytes) return out;
  // Only whole records are taken: of 400 bytes, those at 0 and 157 are read and the last 86 bytes
  // are passed over.
  for (std::size_t at = 0; at + reply::reply_record_size <= bytes->size(); at += reply::reply_record_size) {
    stored_reply r;
    r.bytes = bytes->substr(at, reply::reply_record_size);
    r.record = reply::parse_reply_record(r.bytes);
    out.push_back(std::move(r));
  }
  return out;
}

namespace {

// Runs `write` on a unit of work under the directory's lock.
template <class F>
reply_write locked_write(F&& write) {
  // Declared before `work`, so it is destroyed after it and outlives the unit of work on each way
  // out.
  files::directory_lock lock;
  if (lock.acquire("") == files::directory_lock::result::busy) return reply_write::busy;
  files::unit_of_work work;
  if (!write(work)) return reply_write::failed;
  if (work.commit() != nullptr || !work.committed()) return reply_write::failed;
  return reply_write::done;
}

}  // namespace

reply_write append_reply(const reply_record& r, std::string_view date_text) {
  return locked_write([&](files::unit_of_work& work) {
    files::output_file* out = work.extend(reply::response_file_name, files::name_case::package);
    if (!out) return false;
    // After a partial record at the end (a write cut short long ago) this
    // one would be read out of step: refused, the file left as it is.
    constexpr auto record_size = static_cast<std::int64_t>(reply::reply_record_size);
    // Rounds down to whole records: a length of 400 gives 314, which differs, so nothing is
    // appended.
    const std::int64_t whole = out->start_length() / record_size * record_size;
    if (whole != out->start_length()) return false;
    out->write(encode_reply(r, date_text));
    return true;
  });
}

reply_write rewrite_replies(const std::vector<stored_reply>& records) {
  // With no record left the file is removed, which load_replies reads as no replies. Nothing is
  // written, so the lock is taken here without a unit of work.
  if (records.empty()) {
    files::directory_lock lock;
    if (lock.acquire("") == files::directory_lock::result::busy) return reply_write::busy;
    return files::remove(reply::response_file_name) ? reply_write::done : reply_write::failed;
  }
  return locked_write([&](files::unit_of_work& work) {
    files::output_file* out = work.replace(reply::response_file_name, files::name_case::package);
    if (!out) return false;
    // The stored bytes go out and not a new encoding of the fields, so what the setters did not
    // touch, the seconds included, stays as it was read.
    for (const stored_reply& r : records) out->write(r.bytes);
    return true;
  });
}

}  // namespace dov::kyr
