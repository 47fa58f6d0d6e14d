// Kyr2Pkt: the reader's replies to a FidoNet mailbag become a type-2 packet.
#include <cstdlib>

#include "common/program_info.h"
#include "formats/reply_record.h"
#include "kyr2pkt/kyr2pkt_run.h"
#include "kyr2pkt/usage.h"

// The locks come before the first look at the mail files, and the screen before the steps that
// show their status on it.
int main(int argc, char** argv) {
  dov::answer_help_or_version(argc, argv, {"kyr2pkt", dov::kyr2pkt::usage_text});
  using namespace dov::kyr2pkt;
  run_settings s = start_up(argc, argv);
  lock_directories(s);
  paint_screen(s);
  check_disk_space(s);
  read_user_file(s);
  read_mailbag_header(s);
  read_configuration(s);
  // Has to live until write_packet is done, because `replies` points into it.
  const std::vector<dov::reply::reply_record> records = read_reply_headers(s);
  std::vector<reply_message> replies = match_replies(s, records);
  const packet_result written = write_packet(s, replies);
  show_closing(s, written);
  return EXIT_SUCCESS;
}
