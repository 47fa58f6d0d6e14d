// The replies the reader keeps for Kyr2Rep: the records of Response.Kyr
// and the reply texts "N.MSG" in the mail directory, and the quote a
// reply text starts with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/mailbag_reader.h"
#include "formats/reply_reader.h"
#include "formats/reply_record.h"

namespace dov::kyr {

using reply_record = reply::reply_record;

// Reply texts are found as "??.Msg": numbers 1 to 99.
constexpr std::uint16_t highest_reply_number = 99;

// A record of Response.Kyr as read: its fields and its bytes, which a
// change rewrites with only the changed field different.
struct stored_reply {
  reply_record record;
  std::string bytes;
  void set_addressee(std::string_view to);
  void set_subject(std::string_view subject);
};
// The number of the next reply: one above the highest in use among the
// records and the reply texts (`in_use`), 0 when that would pass 99.
std::uint16_t next_reply_number(const std::vector<std::uint16_t>& in_use);
// The numbers in use in the current directory: those of Response.Kyr's
// records and of the reply texts "??.Msg".
std::vector<std::uint16_t> reply_numbers_in_use(const std::vector<stored_reply>& records);

// The writer's initials for the quote: the first letter of each word of
// the name that begins with a letter, at most three ("John Q Smith" gives
// JQS, "Jane Doe (2:200/100)" JD).
std::string initials(std::string_view name);
// A reply text's start: "On <date>, <from> wrote to <to>:", then every
// body line (an opening "Subject: " line and the empty one after it left
// out, and so are the closing tear and origin lines and the empty lines
// at the end) behind the writer's initials and "> ", wrapped at blanks to `width`
// columns (a word longer than the room is cut), then an empty line for
// the answer. Lines end in CR LF.
std::string quote_letter(const formats::entry_text& letter, std::size_t width);

// The reply's record; the date is `date_text` ("DD Mon YY  HH:MM:SS").
reply_record make_reply(std::uint16_t number, std::uint16_t reference, std::uint16_t conference, bool is_private,
                        std::string_view to, std::string_view subject, std::string_view date_text);
// Local time now as "DD Mon YY  HH:MM:SS".
std::string now_text();
// The record's 157 bytes, its seconds kept.
std::string encode_reply(const reply_record& r, std::string_view date_text);

// Response.Kyr's records in the current directory (none when missing).
std::vector<stored_reply> load_replies();

enum class reply_write { done, busy, failed };
// Response.Kyr extended by one record, or replaced by `records` (removed
// when none is left), all or nothing, under the lock of the current
// directory (busy while Kyr2Rep or UnPost holds it).
reply_write append_reply(const reply_record& r, std::string_view date_text);
reply_write rewrite_replies(const std::vector<stored_reply>& records);

}  // namespace dov::kyr
