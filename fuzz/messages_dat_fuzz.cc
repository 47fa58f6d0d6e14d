// MESSAGES.DAT walked as the converter walks it, from a file in a scratch
// directory: the producer block, then each header, its text blocks through
// the body decoder, and every mailbag text the header makes (entry lines,
// date, area, summary and echo log lines). A block count past the end
// stops the walk where the converter stops with error 2.
//
// Properties: the walk never reads past the file; the mailbag lines keep
// their shapes (fixed columns; no line end in summary and echo log lines).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "formats/mailbag_format.h"
#include "fuzz/fuzz_support.h"
#include "qwk2kyr/body_decoder.h"
#include "qwk2kyr/message_head.h"
#include "qwk2kyr/packet_reader.h"

namespace {

const dov::qwk::control_data& sample_control() {
  static const dov::qwk::control_data control = [] {
    dov::qwk::control_data c;
    c.areas[0] = "Local";
    c.areas[1] = "General";
    c.areas[7] = "A very long conference name!!!";
    c.areas[44] = "Forty-four";
    c.highest_area = 44;
    c.user_name = "JANE DOE                 ";
    return c;
  }();
  return control;
}

// Summary and echo log lines of a message go through starred(): no byte
// of them may end a line or the file.
void check_text_line(std::string_view line) {
  dov::fuzz::check(line.find_first_of(std::string_view("\r\n\x1a", 3)) == std::string_view::npos,
                   "a line end or end of file inside a summary or echo log line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dov::fuzz::enter_scratch_dir();
  dov::fuzz::write_file("MESSAGES.DAT", std::string_view(reinterpret_cast<const char*>(data), size));
  dov::qwk::messages_file messages;
  dov::fuzz::check(messages.open("Messages.Dat"), "MESSAGES.DAT does not open under another case");
  dov::qwk::block b;
  if (!messages.read_block(b)) {
    dov::fuzz::check(size < dov::qwk::block_size, "the producer block not read");
    return 0;
  }
  std::size_t read = dov::qwk::block_size;
  const dov::qwk::control_data& control = sample_control();
  dov::body_decoder decoder;
  while (messages.read_block(b)) {
    read += dov::qwk::block_size;
    const dov::qwk::message_header h = dov::qwk::parse_header(b);
    const unsigned area = dov::qwk::message_area(h.conference, control);
    dov::fuzz::check(area <= control.highest_area && (area == 0 || !control.areas[area].empty()),
                     "a message placed in an area without a name");
    // The entry's values start at column 50 whatever the fields hold. (The
    // fields themselves are copied as they stand, line ends included.)
    std::string text;
    dov::qwk::put_message_head(text, h, control.areas[area], area);
    dov::fuzz::check(text.size() >= 4 * 50 && text.ends_with("\r\n\r\n"), "an entry head shorter than its fixed columns");
    // Read back by its labels: whatever the fields hold, no crash; when no
    // field holds a line end, the numbers come back as written.
    {
      std::array<std::string_view, 4> lines;
      std::string_view rest = text;
      for (std::string_view& line : lines) {
        const std::size_t end = rest.find("\r\n");
        line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
      }
      const auto head = dov::mailbag::parse_entry_head(lines);
      const auto has_line_end = [](std::string_view f) { return f.find_first_of("\r\n") != std::string_view::npos; };
      if (!has_line_end(h.to) && !has_line_end(h.from) && !has_line_end(h.subject) && !has_line_end(h.date) &&
          !has_line_end(h.time) && !has_line_end(control.areas[area]))
        dov::fuzz::check(head && head->number == h.number && head->reference == h.reference && head->area == area,
                         "an entry head that does not read back");
    }
    const std::string date = dov::qwk::message_date_text(h);
    dov::fuzz::check(date.size() == 19, "a date text that is not DD Mon YY  HH:MM:00");
    text.clear();
    dov::mailbag::put_summary_line(text, h.number, control.areas[area], h.from, h.subject);
    dov::mailbag::star_from(text, 0);
    check_text_line(text);
    text.clear();
    dov::mailbag::put_echo_line(text, control.areas[area], date, h.to, h.from, h.subject);
    dov::mailbag::star_from(text, 0);
    check_text_line(text);
    (void)dov::mailbag::addressed_to_user(h.to, control.user_name);
    const dov::mailbag::index_record record{h.number, static_cast<std::uint16_t>(area), 0, h.reference,
                                           static_cast<std::int32_t>(read)};
    const std::array<std::uint8_t, 12> index = dov::mailbag::encode_index(record);
    dov::fuzz::check(index[0] == (h.number & 0xFF), "an index record without its number");
    dov::fuzz::check(dov::mailbag::decode_index(std::string_view(reinterpret_cast<const char*>(index.data()), 12)) ==
                         record,
                     "an index record that does not read back");

    decoder.start_message();
    bool cut = false;
    for (unsigned i = 1; i < h.block_count; ++i) {
      if (!messages.read_block(b)) {
        cut = true;  // the converter ends here with error 2
        break;
      }
      read += dov::qwk::block_size;
      decoder.feed(std::span<const std::uint8_t>(b), [](std::string_view line) {
        dov::fuzz::check(line.size() <= dov::body_decoder::max_line_length, "a body line over 80 characters");
      });
    }
    dov::fuzz::check(read <= size, "the walk read past the end of the file");
    if (cut) break;
  }
  return 0;
}
