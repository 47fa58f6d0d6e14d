// The reader's side of the mailbag on any bytes: an index (its length
// from the first byte) and a mailbag file (the rest) on disk, every entry
// read whole and by its head; the areas file, the header and the search
// on the same bytes. Nothing may crash; an entry the index places outside
// the file is named so; setting and clearing a read bit gives the index
// back byte for byte.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/mailbag_reader.h"
#include "fuzz/fuzz_support.h"

namespace fm = dov::formats;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dov::fuzz::enter_scratch_dir();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.empty()) return 0;
  const std::size_t index_length = std::min<std::size_t>(static_cast<unsigned char>(input[0]) * 4u, input.size() - 1);
  std::string index(input.substr(1, index_length));
  const std::string_view bag = input.substr(1 + index_length);
  dov::fuzz::write_file("BAT1MAIL.KYR", bag);

  const std::vector<fm::index_entry> entries = fm::parse_index(index);
  fm::mailbag_file file;
  if (!file.open("BAT1MAIL.KYR", entries)) dov::fuzz::fail("the mailbag file does not open");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const fm::entry_text t = file.read_entry(i);
    const bool outside = entries[i].offset < 0 || static_cast<std::size_t>(entries[i].offset) >= bag.size();
    dov::fuzz::check(outside == (t.hurt == fm::damage::offset_past_end), "an entry outside the file is not named");
    file.read_head(i);
    const std::string before = index;
    fm::set_read_bit(index, i, true);
    fm::set_read_bit(index, i, false);
    fm::set_read_bit(index, i, (entries[i].flags & fm::index_layout::already_read) != 0);
    dov::fuzz::check(index == before, "the read bit changed another byte");
  }
  fm::parse_entry(bag);
  fm::parse_bag_header(bag);
  fm::parse_areas(bag);
  fm::parse_user_name(bag);
  const fm::text_finder finder(bag.substr(0, std::min<std::size_t>(bag.size(), 8)));
  dov::fuzz::check(finder.found_in(bag), "a text is not found in what holds it");
  return 0;
}
