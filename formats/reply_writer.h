// The reply message file: block 0, and for each reply its header block,
// its body blocks and the block of closing lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/qwk_block.h"
#include "formats/reply_record.h"

namespace dov::reply {

// A reply's header carries the conference in its number field and in bytes
// 123-124 as 16 bits, except that below 256 byte 124 stays a blank; from
// byte 125 to the end of the block it holds blanks.
constexpr std::size_t reply_blank_tail = qwk_block::conference + 2;

// The block count field holds six digits: a reply has at most 999,999
// blocks, its header and closing block included.
constexpr std::size_t max_reply_blocks = 999999;
constexpr std::size_t max_body_blocks = max_reply_blocks - 2;
// Each character of a text gives at least one byte of its blocks, so a
// text longer than this can never be packed.
constexpr std::size_t body_text_limit = max_body_blocks * qwk_block::size;

// Block 0 of a new file: the board identifier padded with blanks.
qwk_block::bytes first_block(std::string_view board_id);

struct name_options {
  bool upper = false;   // DOV_QwkUp: a-z become A-Z
  bool proper = false;  // DOV_QwkLow: each word's first letter upper, the rest lower
};
// The name case rule: first upper case (when set), then proper case (when
// set): a character that starts the name or follows one of " -_,./" becomes
// upper case, every other letter lower case.
std::string apply_name_case(std::string_view name, name_options options);

// 1 to 12 for "Jan" to "Dec" (letter case ignored); 1 for anything else.
int month_number(const char (&letters)[3]);

// The header block of a reply with `block_count` blocks (header, body
// blocks and the closing block). `sender` has had the name case rule
// applied already; the addressee gets it here.
qwk_block::bytes header_block(const reply_record& record, std::string_view sender, name_options options,
                       unsigned block_count);

// The body blocks of a reply text (the text file's bytes): each line, however
// long (the editor keeps a paragraph as one line), has its line end turned
// into a blank and is broken at the last blank at or before `wrap_width`
// (else cut at it), every line followed by 0xE3, the lines flowing through
// 128-byte blocks, the last one padded with blanks. The whole text is packed, however long: a reply is
// never cut short. (More than `max_body_blocks` blocks cannot be counted
// in the header; the caller refuses such a text.)
std::vector<qwk_block::bytes> pack_body(std::string_view text, std::uint16_t wrap_width);

// A subject longer than the header's 25 characters reaches the board whole
// in the extended QWK way: the text begins with the line "Subject: " and
// the subject, then an empty line; the header keeps the first 25.
constexpr std::string_view subject_line_start = "Subject: ";
// Those two lines, line ends as LF, for `subject`; empty for a subject of 25
// characters or fewer. Line ends and 0x1A, 0xE3 in the subject (which
// would end the line or the text) become blanks.
std::string subject_lines(std::string_view subject);

// The blocks one after the other, as they lie in the file.
std::string blocks_text(const std::vector<qwk_block::bytes>& blocks);

// A block holding `text` (at most 128 bytes) padded with blanks.
qwk_block::bytes padded_block(std::string_view text);

// Every block of one reply, in order, as bytes: header, body (the subject
// lines, then the text), closing block.
std::string reply_blocks(const reply_record& record, std::string_view sender, std::string_view text,
                         std::string_view trailer, std::uint16_t wrap_width, name_options options);

}  // namespace dov::reply
