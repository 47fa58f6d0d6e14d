// The readers of Kyr2Rep's input files over any bytes: the mailbag header,
// the user file, Config.Kyr, Response.Kyr with the header blocks made from
// its records, and Origin.Kyr with the closing lines. The first byte picks
// the reader. Nothing may crash, and the results keep their limits.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/kyr_config.h"
#include "formats/mailbag_format.h"
#include "formats/reply_reader.h"
#include "formats/reply_record.h"
#include "formats/reply_writer.h"
#include "formats/user_record.h"
#include "fuzz/fuzz_support.h"

// Hands the bytes after the first to one of five readers, chosen by the first byte modulo 5, and
// checks the limits of what comes back. The reply and origin cases go one step further and feed
// the reader's result to the matching writer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 5) {
    case 0: {
      // A refused header is a valid outcome; the limits apply only to an accepted one.
      const auto board = dov::mailbag::parse_mailbag_header(bytes);
      if (board) {
        dov::fuzz::check(dov::mailbag::board_id_usable(board->board_id), "an unusable board identifier accepted");
        dov::fuzz::check(board->board_id.size() <= dov::mailbag::board_id_length, "board identifier over 8");
        dov::fuzz::check(board->board_text.size() <= dov::mailbag::board_text_limit, "board text over 25");
      }
      break;
    }
    case 1: {
      const auto user = dov::parse_user_record(bytes);
      // Checked both ways: a short record must be refused, and one of full size or longer must be
      // accepted whatever it holds.
      dov::fuzz::check(user.has_value() == (bytes.size() >= dov::user_record::size), "user record size rule");
      if (user) dov::fuzz::check(user->name.size() <= dov::user_record::name_length, "user name over 25");
      break;
    }
    case 2: {
      dov::config::kyr_config config;
      dov::config::apply_config_text(config, bytes);
      // The extra one leaves room for the separator that ends a path.
      dov::fuzz::check(config.bundle_path.size() <= dov::config::bundle_path_limit + 1, "bundle path over 81");
      dov::fuzz::check(config.bundle_path.find_first_of(" *+,;>?|") == std::string::npos, "bad bundle path kept");
      break;
    }
    case 3: {
      const auto records = dov::reply::parse_responses(bytes);
      // The division rounds down, so a partial record at the end must yield nothing: two records
      // and five stray bytes count as two.
      dov::fuzz::check(records.size() == bytes.size() / dov::reply::reply_record_size, "record count");
      for (const auto& r : records) {
        const auto block = dov::reply::header_block(r, r.addressee, {true, true}, 100);
        dov::fuzz::check(block[dov::qwk_block::active] == dov::qwk_block::active_flag, "active flag");
        // Conference 0x0123 puts 0x01 here, while 255 or lower leaves a blank, not a zero byte.
        dov::fuzz::check(block[dov::qwk_block::conference + 1] == (r.conference > 0xFF ? r.conference >> 8 : ' '),
                         "byte 124 neither the conference's high byte nor a blank");
        dov::fuzz::check(block[dov::reply::reply_blank_tail] == ' ', "byte 125 not a blank");
      }
      break;
    }
    default: {
      const std::string origin = dov::reply::origin_text(bytes);
      dov::fuzz::check(origin.size() <= dov::reply::origin_line_limit, "origin over 67");
      // This byte is also the first of the origin text, so zone stays within 0 to 255.
      const std::uint16_t zone = size > 1 ? data[1] : 0;
      // The other three address parts are 65535, the widest a 16-bit number prints, to push the
      // trailer towards its longest.
      const auto trailer = dov::reply::build_trailer(origin, {zone, 65535, 65535, 65535}, "ABCDEFGH", "1.00");
      dov::fuzz::check(trailer.size() <= 93, "trailer over 93 bytes");
    }
  }
  return 0;
}
