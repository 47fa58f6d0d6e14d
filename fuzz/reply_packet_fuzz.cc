// Response.Kyr, the reply texts and Origin.Kyr into the reply message
// file: the records parsed from the input, the closing lines built from
// its origin file, and every reply's blocks made as Kyr2Rep writes them.
// The blocks are then read back with Qwk2Kyr's own header and body reader,
// as a board would read them.
//
// Input: an option byte (bit 0 width 72, bit 1 upper-case names, bit 2
// proper-case names, bit 3 an Origin.Kyr exists, bit 4 a network address),
// then length-prefixed pieces (16-bit little-endian lengths): the user
// file (its name is the sender),
// Response.Kyr, Origin.Kyr, then one reply text per record (a record
// without a piece has no text file and is left out).
//
// The same replies are then written by the real writer into a scratch
// directory (reply texts as "%u.Msg" files, read case-insensitively), and
// its file must be block 0 followed by exactly those blocks.
//
// Properties: whole blocks; the block count field and the header's fixed
// bytes; the closing lines end every reply and fit one block; no body line
// is longer than the width; no character of the text but a blank is lost
// while the reply stays under its block limit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "formats/kyr_config.h"
#include "formats/mailbag_format.h"
#include "formats/reply_reader.h"
#include "formats/reply_record.h"
#include "formats/reply_writer.h"
#include "formats/user_record.h"
#include "fuzz/fuzz_support.h"
#include "kyr2rep/reply_file.h"
#include "kyr2rep/run_settings.h"
#include "platform/dos_text.h"
#include "platform/unit_of_work.h"
#include "qwk2kyr/body_decoder.h"
#include "qwk2kyr/packet_reader.h"

namespace {

std::size_t count_kept(std::string_view bytes) {
  std::size_t n = 0;
  for (char c : bytes)
    if (c != ' ' && c != '\n' && c != '\xE3') ++n;
  return n;
}

// "%-W.Ws" into the block: the text up to a zero byte, cut or padded.
void put(std::string& block, std::size_t at, std::size_t width, std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::string field(text.substr(0, width));
  field.resize(width, ' ');
  block.replace(at, width, field);
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

std::string name_case(std::string name, dov::reply::name_options o) {
  if (o.upper)
    for (char& c : name) c = upper(c);
  if (o.proper)
    for (std::size_t i = 0; i < name.size(); ++i)
      name[i] = (i == 0 || std::string_view(" -_,./").find(name[i - 1]) != std::string_view::npos) ? upper(name[i])
                                                                                                   : lower(name[i]);
  return name;
}

// The header block of a reply, field by field as the block is laid out.
std::string reference_header(const dov::reply::reply_record& r, std::string_view sender,
                             dov::reply::name_options o, std::size_t count) {
  std::string b(128, ' ');
  b[0] = (r.flags & 1) ? '*' : ' ';
  put(b, 1, 7, std::to_string(r.conference));
  static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                       "jul", "aug", "sep", "oct", "nov", "dec"};
  int month = 1;
  for (int m = 0; m < 12; ++m)
    if (lower(r.month[0]) == months[m][0] && lower(r.month[1]) == months[m][1] && lower(r.month[2]) == months[m][2]) {
      month = m + 1;
      break;
    }
  std::string date = (month < 10 ? " " : "") + std::to_string(month) + "-" + std::string(r.day, 2) + "-" +
                     std::string(r.year, 2);
  if (date[0] == ' ') date[0] = '0';
  if (date[3] == ' ') date[3] = '0';
  b.replace(8, 8, date);
  b.replace(16, 5, std::string(r.time, 5));
  std::string to = r.addressee.substr(0, 25);
  to.resize(25, ' ');
  put(b, 21, 25, name_case(to, o));
  put(b, 46, 25, sender);
  put(b, 71, 25, r.subject);
  put(b, 108, 8, std::to_string(r.reference));
  put(b, 116, 6, std::to_string(count));
  b[122] = '\xE1';
  b[123] = static_cast<char>(r.conference & 0xFF);
  if (r.conference > 0xFF) b[124] = static_cast<char>(r.conference >> 8);
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dov::fuzz::byte_stream in(data, size);
  const std::uint8_t options = in.byte();
  const std::uint16_t width = (options & 1) ? dov::config::wrap_width_qwk72 : dov::config::wrap_width_normal;
  const dov::reply::name_options names{(options & 2) != 0, (options & 4) != 0};
  // The sender as the user file gives it.
  std::string user_bytes(in.take(in.word() % 64));
  user_bytes.resize(dov::user_record::size, ' ');
  const std::string sender_raw = dov::parse_user_record(user_bytes)->name;
  const std::string_view responses = in.take(in.word());
  const std::string_view origin_bytes = in.take(in.word());

  const std::string sender = dov::reply::apply_name_case(sender_raw, names);
  dov::reply::sender_address address;
  if (options & 16) address = {2, 512, 10, static_cast<std::uint16_t>(options >> 5)};
  const std::optional<std::string> origin_file =
      (options & 8) ? std::optional<std::string>(std::string(origin_bytes)) : std::nullopt;
  const std::string origin = dov::reply::origin_text(origin_file);
  dov::fuzz::check(origin.size() <= dov::reply::origin_line_limit, "an origin text over 67 characters");
  const std::string trailer = dov::reply::build_trailer(origin, address, "DOVBBS", "1.00");
  dov::fuzz::check(trailer.size() <= 93 && trailer.ends_with('\xE3'), "closing lines over 93 characters");

  const auto records = dov::reply::parse_responses(responses);
  dov::fuzz::check(records.size() == responses.size() / dov::reply::reply_record_size, "records lost or invented");
  // The reply texts: one piece per record while pieces last, named by the
  // record's number (a later piece of the same number replaces the file).
  dov::fuzz::enter_scratch_dir();
  dov::fuzz::clear_current_dir();
  for (const auto& record : records) {
    if (in.empty()) break;
    dov::fuzz::write_file(dov::reply::reply_text_name(record.number), in.take(in.word()));
  }
  std::string file(reinterpret_cast<const char*>(dov::reply::first_block("DOVBBS").data()), 128);
  for (const auto& record : records) {
    bool found = false;
    const std::string text = dov::fuzz::read_file(dov::reply::reply_text_name(record.number), &found);
    if (!found) continue;  // no text file: the reply is left out
    const std::string blocks = dov::reply::reply_blocks(record, sender, text, trailer, width, names);
    dov::fuzz::check(blocks.size() % 128 == 0, "a reply that is not whole blocks");
    const std::size_t count = blocks.size() / 128;
    dov::fuzz::check(count >= 2, "a reply of fewer than 2 blocks");

    dov::qwk::block header;
    std::copy_n(reinterpret_cast<const std::uint8_t*>(blocks.data()), 128, header.begin());
    const dov::qwk::message_header h = dov::qwk::parse_header(header);
    dov::fuzz::check(h.block_count == count, "the block count field does not count the blocks");
    dov::fuzz::check(h.number == record.conference, "the number field does not carry the conference");
    dov::fuzz::check(header[123] == (record.conference & 0xFF) &&
                         header[124] == (record.conference > 0xFF ? record.conference >> 8 : ' '),
                     "the conference bytes");
    dov::fuzz::check(header[122] == 0xE1 && std::string_view(blocks).substr(125, 3) == "   ",
                     "the active flag or the blanks after the conference");
    dov::fuzz::check(h.status == ((record.flags & 1) ? '*' : ' '), "the status character");
    const std::string expected_header = reference_header(record, sender, names, count);
    if (std::getenv("DOV_FUZZ_SHOW"))  // where they part: offset, byte written, byte of the layout
      for (std::size_t i = 0; i < 128; ++i)
        if (blocks[i] != expected_header[i])
          std::fprintf(stderr, "%zu: %02x %02x\n", i, static_cast<std::uint8_t>(blocks[i]),
                       static_cast<std::uint8_t>(expected_header[i]));
    dov::fuzz::check(blocks.substr(0, 128) == expected_header,
                     "the header block differs from its layout");
    dov::fuzz::check(blocks.substr(blocks.size() - 128, trailer.size()) == trailer, "the closing lines missing");

    dov::body_decoder decoder;
    decoder.start_message();
    const std::string_view body = std::string_view(blocks).substr(128, blocks.size() - 256);
    decoder.feed(std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()),
                 [&](std::string_view line) {
                   dov::fuzz::check(line.size() <= width + 1u, "a body line longer than the width");
                 });
    // A long subject goes on its own line before the text.
    dov::fuzz::check(count_kept(body) ==
                         count_kept(dov::reply::subject_lines(record.subject) + dov::dos::dos_text(text)),
                     "text lost or invented");
    file += blocks;
  }
  dov::fuzz::check(file.size() % 128 == 0, "a reply message file that is not whole blocks");

  dov::kyr2rep::run_settings settings;
  settings.started_by_reader = true;
  settings.user.name = sender_raw;
  settings.board.board_id = "DOVBBS";
  settings.config.wrap_width = width;
  settings.config.names_upper = names.upper;
  settings.config.names_proper = names.proper;
  dov::files::unit_of_work work;
  dov::kyr2rep::write_reply_file(settings, work, records, trailer);
  dov::fuzz::check(dov::fuzz::read_file("DOVBBS.MSG") == file, "the writer's file differs from its blocks");
  dov::fuzz::check(work.commit() == nullptr, "the message file could not be committed");
  return 0;
}
