// The 128-byte blocks of a QWK message file: MESSAGES.DAT, which Qwk2Kyr
// reads, and the reply message file, which Kyr2Rep writes. A file is whole
// blocks; its block 0 describes the producer (in a reply file: the board
// identifier padded with blanks), then each message is a header block
// followed by (block count - 1) text blocks.
//
// Header block. Text fields are code page 437, left-justified and padded
// with blanks, without a terminating zero; numbers in them are decimal.
//   0   1  status: '+' '*' private, '-' '*' read ('*' in a reply: private)
//   1   7  message number (in a reply packet: the conference)
//   8   8  date written "MM-DD-YY"
//  16   5  time written "HH:MM"
//  21  25  addressee
//  46  25  sender
//  71  25  subject
//  96  12  password, blanks when none
// 108   8  reference: the message this one answers, 0 or blanks when none
// 116   6  number of blocks of the message, this header included
// 122   1  active flag, 0xE1
// 123   2  conference, 16 bits little-endian (a reply carries the low byte
//          and a blank)
// 125   3  not used by this package
//
// Text blocks: code page 437 bytes in which 0xE3 ends a line; the last
// block of a message is padded with blanks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace dov::qwk_block {
constexpr std::size_t size = 128;
using bytes = std::array<std::uint8_t, size>;

constexpr std::uint8_t line_end = 0xE3;
constexpr std::uint8_t active_flag = 0xE1;

constexpr std::size_t status = 0;
constexpr std::size_t number = 1, number_length = 7;
constexpr std::size_t date = 8, date_length = 8;
constexpr std::size_t time = 16, time_length = 5;
constexpr std::size_t to = 21, from = 46, subject = 71, name_length = 25;
constexpr std::size_t password = 96, password_length = 12;
constexpr std::size_t reference = 108, reference_length = 8;
constexpr std::size_t blocks = 116, blocks_length = 6;
constexpr std::size_t active = 122;
constexpr std::size_t conference = 123;
constexpr std::size_t unused = 125;
}  // namespace dov::qwk_block
