// The library's numbered texts, compiled in: message texts (windows,
// boxes, questions, prompts, help lines), error report texts and help
// topics. The error report and the boxes use some numbers for different
// texts, so each has its own table. Every text is a printf pattern over
// the message's arguments.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/library.h"

namespace dov::kwil {

// The texts by number; "" for a number the table does not hold.
std::string_view message_text(std::uint16_t number);
std::string_view error_text(std::uint16_t number);
std::string_view help_text(std::uint16_t topic);

// printf over message arguments: %d %i %u %x %X %c %s %% with flags
// (-+ #0), width and precision (at most 200), length letters (h l ll z)
// skipped. A number given to %s is written in decimal, a text given to a
// number conversion as it stands; a missing argument gives nothing. Any
// other '%' sequence is copied as it stands.
std::string format_text(std::string_view pattern, const std::vector<message_arg>& args);

// The text of a message: its numbered text (or, for number 0, its
// literal text) formatted with its arguments.
std::string message_string(const message& m);

}  // namespace dov::kwil
