// UnPost's reader of a reply message file, and the joining of the lines
// the packer broke.
//
// Input: an option byte (bit 0 width 72, bit 1 the rest is a reply text
// rather than a message file), then the rest.
//
// A message file (board MYBBS): taken apart or refused, never more; every
// reply text is CR LF lines without 0xE3.
// A reply text (its 0xE3 and 0x1A bytes dropped, as the editor keeps
// them out): packed as Kyr2Rep packs it with its closing lines, taken back,
// and packed again: the same blocks, also for paragraphs thousands of
// characters long (seed long_paragraph).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/kyr_config.h"
#include "formats/reply_reader.h"
#include "formats/reply_writer.h"
#include "fuzz/fuzz_support.h"
#include "unpost/reply_unpacker.h"

namespace {

std::string joined(const std::vector<dov::qwk_block::bytes>& blocks) { return dov::reply::blocks_text(blocks); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dov::fuzz::byte_stream in(data, size);
  const std::uint8_t options = in.byte();
  const std::uint16_t width = (options & 1) ? dov::config::wrap_width_qwk72 : dov::config::wrap_width_normal;
  const std::string_view rest = in.rest();

  if ((options & 2) == 0) {
    const auto replies = dov::unpost::take_replies(rest, "MYBBS", width);
    if (!replies) return 0;
    for (const dov::unpost::taken_reply& r : *replies) {
      if (r.text.find('\xE3') != std::string::npos) dov::fuzz::fail("a line end byte left in a reply text");
      if (r.record.addressee.size() > 25 || r.record.subject.size() > 25) dov::fuzz::fail("a field too long");
    }
    return 0;
  }

  std::string text;
  for (const char c : rest)
    if (c != '\xE3' && c != '\x1A' && c != '\r') text.push_back(c);
  const std::string trailer = dov::reply::build_trailer("origin", {}, "MYBBS", "1.00");
  const dov::qwk_block::bytes closing = dov::reply::padded_block(trailer);
  const std::string first = joined(dov::reply::pack_body(text, width));
  const std::string taken =
      dov::unpost::text_of(first + std::string(closing.begin(), closing.end()), width);
  if (joined(dov::reply::pack_body(taken, width)) != first) dov::fuzz::fail("taken back, packed otherwise");
  return 0;
}
