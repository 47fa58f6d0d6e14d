// A QWK message header as the head of its mailbag entry: the date, the
// area and the status letter turned into the fields the mailbag shows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/mailbag_format.h"
#include "qwk2kyr/packet_reader.h"

namespace dov::qwk {

// "DD Mon YY  HH:MM:00" from the header's date (MM-DD-YY) and time fields.
std::array<char, mailbag::date_text_length> message_date(const message_header& h);
void put_message_date(std::string& out, const message_header& h);
std::string message_date_text(const message_header& h);

// The area a message goes to. With a conference table: the area the table
// gives its conference (bytes 123-124; a blank byte 124 counts as 0 when
// that alone finds it), else 0. Without: the low byte of its conference
// number when that area has a name and is not above the highest area,
// else 0.
unsigned message_area(std::uint16_t conference, const control_data& control);

// Lines 1 to 5 of a message entry, each with its line end.
void put_message_head(std::string& out, const message_header& h, std::string_view area_name, unsigned area);
// The same lines 1 to 4 as values, without line ends.
std::array<std::string, 4> message_entry_lines(const message_header& h, std::string_view area_name, unsigned area);

}  // namespace dov::qwk
