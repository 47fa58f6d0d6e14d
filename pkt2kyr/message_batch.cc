#include "pkt2kyr/message_batch.h"

#include <algorithm>
#include <limits>

#include "formats/fido_node_file.h"
#include "formats/mailbag_format.h"

namespace dov::pkt2kyr {
namespace {

// Control characters would break the node file's lines.
void put_printable(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  out += text;
  for (std::size_t i = start; i < out.size(); ++i)
    if (static_cast<unsigned char>(out[i]) < 0x20) out[i] = '?';
}

void convert_message(message_batch& b, message_batch::message& m, const batch_settings& s) {
  const fido::message_view& head = m.packed;
  message_facts& facts = b.facts;
  facts.clear();
  b.body.clear();
  fido::text_lines lines(head.text);
  bool first = true;
  for (std::string_view line; lines.next(line); first = false) {
    line = without_line_feeds(line, b.line);
    if (note_line(line, first, facts)) put_wrapped(b.body, line);
  }
  const std::string& area_name = s.areas->name(m.area);
  const fido::address sender = sender_address(facts, head, b.packet);
  b.from.clear();
  put_from_field(b.from, head.from, sender);
  const std::string date = date_text(head.date);
  const std::size_t entry = b.mailbag.size();
  put_entry_head(b.mailbag, m.number, head, b.from, date, area_name, m.area);
  b.mailbag += b.body;
  b.mailbag += mailbag::entry_end;
  b.mailbag += mailbag::line_end;

  mailbag::index_record r;
  r.number = static_cast<std::uint16_t>(m.number);
  r.area = static_cast<std::uint16_t>(m.area);
  r.flags = s.mark_read ? mailbag::index_record_layout::already_read : 0;
  if (mailbag::addressed_to_user(head.to, s.user_name)) {
    r.flags |= mailbag::index_record_layout::to_user;
    ++b.to_user;
  }
  // From the start of the batch; past 2 GB it stays at the most a record
  // holds, which the writer refuses.
  r.offset = static_cast<std::int32_t>(std::min<std::size_t>(entry, std::numeric_limits<std::int32_t>::max()));
  const auto record = mailbag::encode_index(r);
  b.index.append(reinterpret_cast<const char*>(record.data()), record.size());

  std::size_t start = b.summary.size();
  mailbag::put_summary_line(b.summary, m.number, area_name, head.from, head.subject);
  mailbag::star_from(b.summary, start);
  b.summary += mailbag::line_end;
  if (s.echo_log) {
    start = b.echo.size();
    mailbag::put_echo_line(b.echo, area_name, date, head.to, head.from, head.subject);
    mailbag::star_from(b.echo, start);
    b.echo += mailbag::line_end;
  }
  b.scratch.clear();
  put_printable(b.scratch, facts.msgid);
  fido::put_message_entry(b.node, m.number, sender, b.scratch);
  b.node += mailbag::line_end;
}

}  // namespace

void message_batch::clear() {
  messages.clear();
  mailbag.clear();
  index.clear();
  summary.clear();
  echo.clear();
  node.clear();
  to_user = 0;
}

void message_batch::release() { *this = message_batch{}; }

void convert_batch(message_batch& b, const batch_settings& s) {
  // Room for the output at once, from what a batch like this one makes:
  // strings grown by doubling touch about twice the memory, and fresh
  // memory is what costs most here. A batch kept for the next one has it.
  const std::size_t n = b.messages.size();
  b.mailbag.reserve(b.input.size() + n * 256);
  b.index.reserve(n * mailbag::index_record_layout::size);
  b.summary.reserve(n * 96);
  b.node.reserve(n * 64);
  if (s.echo_log) b.echo.reserve(n * 64);
  for (message_batch::message& m : b.messages) convert_message(b, m, s);
}

}  // namespace dov::pkt2kyr
