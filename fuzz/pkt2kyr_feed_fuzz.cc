// Packets read as Pkt2Kyr reads them: the read-ahead cuts them into
// pieces of whole messages (pieces of 1 to 256 bytes here, set by the
// first input byte, so messages cross piece ends and grow past them), and
// each piece's messages are converted as a batch. The same
// input lies in two packets, so the walk crosses from one to the next.
//
// Properties: the messages, their areas and what ends each packet are
// those of one scan over the packet's bytes, numbered one after the
// other; every converted message has its index record, summary and node
// line, its entry within the batch's mailbag bytes in order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/fido_packet.h"
#include "formats/mailbag_format.h"
#include "fuzz/fuzz_support.h"
#include "platform/little_endian.h"
#include "pkt2kyr/message_batch.h"
#include "pkt2kyr/packet_feed.h"

namespace {

using namespace dov;
using pkt2kyr::piece_end;

struct scanned {
  std::vector<std::string> texts;
  std::vector<unsigned> areas;
  piece_end end = piece_end::cut;
  bool head_whole = false;
};

// One scan over a whole packet's message bytes, as a reference.
scanned scan_whole(std::string_view bytes, pkt2kyr::area_map& areas) {
  scanned s;
  std::string scratch;
  for (std::size_t at = 0;;) {
    fido::message_view m;
    const fido::scan_result r = fido::scan_message(bytes.substr(at), m);
    switch (r.status) {
      case fido::scan_status::message: {
        s.texts.emplace_back(m.text);
        const std::string_view tag = pkt2kyr::echo_tag(m.text, scratch);
        s.areas.push_back(tag.empty() ? 0 : areas.area_of(tag));
        at += r.size;
        continue;
      }
      case fido::scan_status::end: s.end = piece_end::end_mark; break;
      case fido::scan_status::wrong_type: s.end = piece_end::wrong_type; break;
      case fido::scan_status::damaged: s.end = piece_end::damaged; break;
      case fido::scan_status::incomplete: s.end = piece_end::cut; s.head_whole = r.head_whole; break;
    }
    return s;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const std::string& dir = fuzz::enter_scratch_dir();
  (void)dir;
  const std::size_t piece = 1 + data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  fuzz::write_file("IN.PKT", bytes);

  const std::size_t header = fido::header_layout::size;
  pkt2kyr::area_map reference_areas, areas;
  pkt2kyr::packet_feed feed({"IN.PKT", "IN.PKT"}, header, piece, areas, 0);
  pkt2kyr::batch_settings settings;
  settings.user_name = "JOHN SMITH               ";
  settings.echo_log = true;
  settings.areas = &areas;
  unsigned number = 0;
  for (int packet = 0; packet < 2; ++packet) {
    const pkt2kyr::packet_piece& head = feed.next();
    if (head.open_error != 0) fuzz::fail("the packet could not be opened");
    if (head.length != std::min(header, bytes.size())) fuzz::fail("a header of the wrong length");
    if (head.length < header) return 0;  // the caller stops: a short packet
    const scanned expected = scan_whole(bytes.substr(header), reference_areas);
    scanned got;
    for (;;) {
      pkt2kyr::packet_piece& p = feed.next();
      pkt2kyr::message_batch b;
      std::swap(b.input, p.room);
      std::swap(b.messages, p.messages);
      for (const pkt2kyr::message_batch::message& m : b.messages) {
        if (m.number != ++number) fuzz::fail("a message numbered out of turn");
        got.texts.emplace_back(m.packed.text);
        got.areas.push_back(m.area);
      }
      std::size_t last_made = 0;
      for (const pkt2kyr::packet_piece::area_made& a : p.areas_made) {
        if (a.message >= b.messages.size() || b.messages[a.message].area != a.area || a.message < last_made)
          fuzz::fail("a new area not at its message");
        last_made = a.message;
        areas.fix(a.area, a.tag, a.tag);
      }
      pkt2kyr::convert_batch(b, settings);
      namespace layout = mailbag::index_record_layout;
      if (b.index.size() != b.messages.size() * layout::size) fuzz::fail("an index record missing");
      const auto lines = [](const std::string& s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')); };
      if (lines(b.summary) != b.messages.size() || lines(b.node) != b.messages.size())
        fuzz::fail("a summary or node line missing");
      std::uint32_t last_entry = 0;
      for (std::size_t record = 0; record < b.index.size(); record += layout::size) {
        const std::uint32_t entry = little_endian::get32(b.index, record + layout::entry_offset);
        if (entry >= b.mailbag.size()) fuzz::fail("an entry past the mailbag bytes");
        if (record > 0 && entry <= last_entry) fuzz::fail("entries out of order");
        last_entry = entry;
      }
      if (p.end != piece_end::more) {
        got.end = p.end;
        got.head_whole = p.cut_head_whole;
        break;
      }
    }
    if (got.texts != expected.texts) fuzz::fail("the messages differ from one scan of the packet");
    if (got.areas != expected.areas) fuzz::fail("the areas differ from one scan of the packet");
    if (got.end != expected.end || got.head_whole != expected.head_whole)
      fuzz::fail("the packet ends otherwise than one scan of it");
    if (got.end != piece_end::end_mark) return 0;  // the caller stops at damage
  }
  return 0;
}
