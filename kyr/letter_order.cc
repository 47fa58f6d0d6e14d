/*
 * Puts a list of index positions into the order the reader asked for. sort_letters chooses what to
 * compare, and sort_by works out one key per letter, sorts the keys and writes the positions back
 * into the same list. Every order but number takes its key from bag.head, which may read the
 * mailbag file and fill its cache, so the mailbag can't be const. Text keys are folded to lower
 * case first, so letter case doesn't affect the order.
 */
#include "kyr/letter_order.h"

#include <algorithm>

namespace dov::kyr {
namespace {

constexpr const char* month_names[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};

char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; }

std::string folded_text(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (const char c : s) out.push_back(folded(c));
  return out;
}

// A blank in the first place counts as zero, so " 4" gives 4. Anything else that isn't two digits,
// or a text that ends too soon, gives -1.
int two_digits(std::string_view s, std::size_t at) {
  if (at + 2 > s.size()) return -1;
  const char a = s[at] == ' ' ? '0' : s[at], b = s[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  return (a - '0') * 10 + (b - '0');
}

}  // namespace

std::string_view order_name(letter_order o) {
  switch (o) {
    case letter_order::number: return "number";
    case letter_order::subject: return "subject";
    case letter_order::from: return "from";
    case letter_order::date: return "date";
  }
  return "";
}

std::string thread_key(std::string_view subject) {
  std::string s = folded_text(subject);
  std::string_view v = s;
  // Goes round until no prefix is left: "Re: RE: Modem" folds to "re: re: modem" and ends as
  // "modem".
  for (;;) {
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    if (!v.starts_with("re:")) break;
    v.remove_prefix(3);
  }
  // Copied, because v only points into the local s.
  return std::string(v);
}

std::uint64_t date_key(std::string_view date) {
  // "DD Mon YY  HH:MM:SS"
  if (date.size() < 19) return 0;
  const int day = two_digits(date, 0), year = two_digits(date, 7), hour = two_digits(date, 11),
            minute = two_digits(date, 14), second = two_digits(date, 17);
  const std::string mon = folded_text(date.substr(3, 3));
  int month = 0;
  for (int m = 0; m < 12; ++m)
    if (mon == month_names[m]) month = m + 1;
  if (day < 0 || year < 0 || hour < 0 || minute < 0 || second < 0 || month == 0) return 0;
  const std::uint64_t full_year = static_cast<std::uint64_t>(year < 80 ? 2000 + year : 1900 + year);
  // Each field below the year takes two decimal places, so "04 Jul 91  13:45:00" becomes
  // 19910704134500, which needs 64 bits.
  return ((((full_year * 100 + static_cast<std::uint64_t>(month)) * 100 + static_cast<std::uint64_t>(day)) * 100 +
           static_cast<std::uint64_t>(hour)) * 100 + static_cast<std::uint64_t>(minute)) * 100 +
         static_cast<std::uint64_t>(second);
}

namespace {

// Sorts by a key worked out once per letter.
template <class Key>
void sort_by(std::vector<std::size_t>& letters, Key key) {
  std::vector<std::pair<decltype(key(std::size_t{})), std::size_t>> keyed;
  keyed.reserve(letters.size());
  for (const std::size_t i : letters) keyed.emplace_back(key(i), i);
  // Compares the keys alone. Comparing whole pairs would settle ties by index position instead of
  // by the order the list came in.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t k = 0; k < keyed.size(); ++k) letters[k] = keyed[k].second;
}

}  // namespace

void sort_letters(mailbag& bag, std::vector<std::size_t>& letters, letter_order o) {
  switch (o) {
    case letter_order::number: sort_by(letters, [&](std::size_t i) { return bag.entry(i).number; }); break;
    case letter_order::subject: sort_by(letters, [&](std::size_t i) { return thread_key(bag.head(i).subject); }); break;
    case letter_order::from: sort_by(letters, [&](std::size_t i) { return folded_text(bag.head(i).from); }); break;
    case letter_order::date: sort_by(letters, [&](std::size_t i) { return date_key(bag.head(i).date); }); break;
  }
}

}  // namespace dov::kyr
