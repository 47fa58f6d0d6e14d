// Qwk2Kyr's mailbag writer, run whole in a scratch directory on a packet
// made from the input: a welcome screen, a bulletin and MESSAGES.DAT. The
// converter ends a packet whose block count points past its end with
// fatal error 2 (which exits, covered by the damaged-input tests); here
// such a MESSAGES.DAT is cut before that message, so every input
// converts.
//
// Input: an option byte (bit 0 mark-read, bit 1 an echo log, bit 2 a
// second run in append mode), 16-bit length-prefixed welcome and bulletin
// texts, then MESSAGES.DAT.
//
// Properties: one index record per entry, each pointing at its entry's
// first line in the mailbag, in order; the mailbag ends with an entry's
// last line; one summary (and echo log) line per entry; every line of
// the mailbag and summary ends with CR LF; the packet is used up.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/little_endian.h"
#include "fuzz/fuzz_support.h"
#include "platform/unit_of_work.h"
#include "qwk2kyr/mailbag_writer.h"
#include "qwk2kyr/packet_reader.h"

namespace {

using dov::fuzz::check;
namespace q = dov::qwk;

const q::control_data& sample_control() {
  static const q::control_data control = [] {
    q::control_data c;
    c.board_id = "DOVBBS";
    c.description = "Dov Fuzz Board * Springfield";
    c.sysop = "Sam Sysop";
    c.user_name = "JANE DOE                 ";
    c.areas[0] = "Local";
    c.areas[1] = "General";
    c.areas[7] = "Sysop Corner";
    c.highest_area = 7;
    c.welcome_file = "WELCOME";
    return c;
  }();
  return control;
}

// MESSAGES.DAT cut before the first message whose blocks are not all
// there; the number of messages it then holds.
std::size_t usable_messages(std::string& messages) {
  if (messages.size() < q::block_size) return 0;
  std::size_t at = q::block_size, count = 0;
  while (at + q::block_size <= messages.size()) {
    q::block b;
    std::copy_n(reinterpret_cast<const std::uint8_t*>(messages.data() + at), q::block_size, b.begin());
    const std::size_t blocks = std::max<std::size_t>(q::parse_header(b).block_count, 1);
    if (at + blocks * q::block_size > messages.size()) {
      messages.resize(at);
      break;
    }
    at += blocks * q::block_size;
    ++count;
  }
  return count;
}

std::size_t count_of(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

void run(std::uint8_t options, std::string_view welcome, std::string_view bulletin, const std::string& messages,
         bool append) {
  dov::fuzz::write_file("WELCOME", welcome);
  dov::fuzz::write_file("BLT-1", bulletin);
  dov::fuzz::write_file("MESSAGES.DAT", messages);
  dov::fuzz::write_file("000.NDX", "x");
  q::run_settings settings;
  settings.source_path = "MESSAGES.DAT";
  settings.append = append;
  settings.mark_read = (options & 1) != 0;
  settings.started_by_reader = true;
  q::config_values config;
  if (options & 2) config.echo_log = "ECHO.LOG";
  dov::files::unit_of_work work;
  q::mailbag_writer writer(work, settings, config, sample_control());
  writer.open_files();
  writer.convert_bulletins();
  writer.convert_messages();
  writer.finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dov::fuzz::enter_scratch_dir();
  dov::fuzz::clear_current_dir();
  dov::fuzz::byte_stream in(data, size);
  const std::uint8_t options = in.byte();
  const std::string_view welcome = in.take(in.word() % 2048);
  const std::string_view bulletin = in.take(in.word() % 2048);
  std::string messages(in.rest());
  const std::size_t message_count = usable_messages(messages);
  if (messages.size() < q::block_size) return 0;  // fatal error 2: no producer block

  const int runs = (options & 4) ? 2 : 1;
  for (int i = 0; i < runs; ++i) run(options, welcome, bulletin, messages, i > 0);
  const std::size_t entries = runs * (1 + message_count);

  bool found = false;
  check(dov::fuzz::read_file("MESSAGES.DAT", &found).empty() && !found, "MESSAGES.DAT not used up");
  dov::fuzz::read_file("BLT-1", &found);
  check(!found, "the bulletin not used up");
  dov::fuzz::read_file("000.NDX", &found);
  check(!found, "a leftover index not deleted");

  const std::string index = dov::fuzz::read_file("MAIL1IDX.KYR");
  const std::string mailbag = dov::fuzz::read_file("BAT1MAIL.KYR");
  const std::string summary = dov::fuzz::read_file("SUMMARY1.KYR");
  check(index.size() == entries * dov::mailbag::index_record_layout::size, "not one index record per entry");
  std::uint32_t previous = 0;
  for (std::size_t r = 0; r < entries; ++r) {
    const std::uint32_t offset = dov::little_endian::get32(index, r * dov::mailbag::index_record_layout::size + 8);
    check(offset < mailbag.size() && (r == 0 || offset > previous), "an index offset out of order or past the mailbag");
    check(mailbag.compare(offset, 11, "      To:  ") == 0, "an index offset that is not an entry's first line");
    check(offset >= 2 && mailbag.compare(offset - 2, 2, "\r\n") == 0, "an entry that does not start a line");
    previous = offset;
  }
  check(mailbag.ends_with("=-=-=-=-=-=-=\r\n"), "the mailbag does not end with an entry's last line");
  // Every summary line of an entry is starred: exactly one line end each.
  // The last one: a welcome screen may hold the same words; entry lines
  // are too narrow to.
  const std::size_t heading = summary.rfind(dov::mailbag::summary_heading);
  check(heading != std::string::npos, "no summary heading");
  check(count_of(std::string_view(summary).substr(heading), "\r\n") == 2 + entries, "not one summary line per entry");
  check(count_of(summary, "\n") == count_of(summary, "\r\n"), "a summary line end without its carriage return");
  if (options & 2) {
    const std::string echo = dov::fuzz::read_file("ECHO.LOG");
    check(count_of(echo, "\r\n") == entries, "not one echo log line per entry");
  }
  return 0;
}
