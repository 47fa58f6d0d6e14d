// The orders of the letter list and the key a letter sorts by.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kyr/mailbag.h"

namespace dov::kyr {

enum class letter_order { number, subject, from, date };
constexpr int letter_order_count = 4;
std::string_view order_name(letter_order o);

// The subject without its "Re: " prefixes, letters folded, so a thread's
// letters sort together.
std::string thread_key(std::string_view subject);
// "DD Mon YY  HH:MM:SS" as a number that sorts in time order (years
// below 80 are 20xx); 0 for a text that is no date.
std::uint64_t date_key(std::string_view date);

// `letters` sorted in place (a stable sort: equal keys keep mailbag
// order).
void sort_letters(mailbag& bag, std::vector<std::size_t>& letters, letter_order o);

}  // namespace dov::kyr
