// A reply message file taken apart again: each reply's header becomes the
// reader's "Response.Kyr" record and its text blocks the reply text, so
// that Kyr2Rep packs what is taken back into the same bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/reply_record.h"

namespace dov::unpost {

// A reply as the reader keeps it: its record (the number is given when the
// replies are numbered) and the bytes of its text file.
struct taken_reply {
  reply::reply_record record;
  std::string text;
};

// The record of a reply's 128-byte header block: the conference from the
// number field, the reference, private for the status '*' or '+', the
// addressee and subject without their padding, and the date and time in
// the record's form ("05 Mar 91  14:07:00"; a month number outside 1..12
// gives "???").
reply::reply_record record_of_header(std::string_view header);

// The lines the packer broke at `wrap_width` joined again (see text_of).
// `lines` are the text's lines without their 0xE3.
std::string join_lines(const std::vector<std::string_view>& lines, std::uint16_t wrap_width);

// A reply's text from its text blocks, the padding after the last line
// removed. A reply Kyr2Rep packed ends with its closing lines (an empty or
// blank line, the tear line "--- DOV ..." and an origin line, " * Origin: "
// or the framed " K Y R "): they are removed and the lines joined:
// - a line shorter than `wrap_width` that does not end with a blank was
//   broken there: it is joined to the next with one blank (the last line,
//   having no next, is written without a line end);
// - where a line end and a break pack into the same blocks, a paragraph
//   that goes on is taken: a line of words that fills the width, or one
//   that ends with a blank (the first of two after a full stop) when the
//   next line has no blank up to the width, is joined to the next in the
//   same way;
// - every other line ends a line of the text: it loses the one blank that
//   stood for its line end, when it ends with one (a line of exactly
//   `wrap_width` mostly has none), and is written with CR LF;
// - an empty line stays an empty line (the packer never writes one).
// Any other reply (another reader's) comes back line for line, each line
// written as it stands with CR LF; a tear line ("---" or "--- ...") at its
// end, with an origin line after it, is removed with the empty line before
// it, as Kyr2Rep adds its own.
std::string text_of(std::string_view text_blocks, std::uint16_t wrap_width);

// A reply whose text begins with the whole subject ("Subject: ", a subject
// longer than 25 characters that goes on from the header's, then an empty
// line) gets that subject back in its record (at most 71 characters), and
// the two lines leave the text.
void take_subject_line(taken_reply& reply);

// Every reply of a reply message file of the board `board_id`, in file
// order, each with its subject line taken back; nullopt when the file is not whole 128-byte blocks beginning with
// the board's block 0, or a reply's block count is 0 or runs past the end
// of the file.
std::optional<std::vector<taken_reply>> take_replies(std::string_view message_file, std::string_view board_id,
                                                     std::uint16_t wrap_width);

}  // namespace dov::unpost
