// The 128-byte blocks of a QWK message file as the reply message file
// holds them. Text fields are left-justified and padded with blanks,
// without a terminating zero.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace dov::kyr2rep {

constexpr std::size_t qwk_block_size = 128;
using qwk_block = std::array<std::uint8_t, qwk_block_size>;

constexpr std::uint8_t qwk_line_end = 0xE3;     // ends a line of message text
constexpr std::uint8_t qwk_active_flag = 0xE1;  // an active message

// Message header block.
constexpr std::size_t hdr_status = 0;           // 1: '*' private, ' ' public
constexpr std::size_t hdr_number = 1;           // 7: the conference, in a reply packet
constexpr std::size_t hdr_number_size = 7;
constexpr std::size_t hdr_date = 8;             // 8: "mm-dd-yy"
constexpr std::size_t hdr_date_size = 8;
constexpr std::size_t hdr_time = 16;            // 5: "hh:mm"
constexpr std::size_t hdr_time_size = 5;
constexpr std::size_t hdr_to = 21;              // 25: addressee
constexpr std::size_t hdr_from = 46;            // 25: sender
constexpr std::size_t hdr_subject = 71;         // 25
constexpr std::size_t hdr_name_size = 25;
constexpr std::size_t hdr_password = 96;        // 12: blanks
constexpr std::size_t hdr_password_size = 12;
constexpr std::size_t hdr_reference = 108;      // 8
constexpr std::size_t hdr_reference_size = 8;
constexpr std::size_t hdr_blocks = 116;         // 6: blocks of the message, header included
constexpr std::size_t hdr_blocks_size = 6;
constexpr std::size_t hdr_active = 122;         // 1: 0xE1
constexpr std::size_t hdr_conference = 123;     // 1: low byte of the conference
constexpr std::size_t hdr_tail = 124;           // 4: blanks

}  // namespace dov::kyr2rep
