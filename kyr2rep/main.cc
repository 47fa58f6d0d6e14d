// Kyr2Rep: the reader's replies become a QWK reply packet.
#include <cstdlib>

#include "common/program_info.h"
#include "formats/reply_record.h"
#include "kyr2rep/packing.h"
#include "kyr2rep/progress_box.h"
#include "kyr2rep/reply_file.h"
#include "kyr2rep/reply_input.h"
#include "kyr2rep/start_up.h"
#include "kyr2rep/usage.h"
#include "platform/unit_of_work.h"

int main(int argc, char** argv) {
  dov::answer_help_or_version(argc, argv, {"kyr2rep", dov::kyr2rep::usage_text});
  using namespace dov::kyr2rep;
  run_settings s = start_up(argc, argv);
  lock_directories(s);
  paint_screen(s);
  check_disk_space(s);
  read_user_file(s);
  read_mailbag_header(s);
  read_configuration(s);
  read_conference_table(s);
  const std::string trailer = read_trailer(s);
  const std::vector<dov::reply::reply_record> records = read_reply_headers(s);
  // Comes before the unit of work exists, so a missing archiver stops the run with the packet and
  // message file untouched.
  check_archivers(s);
  // Undone on any failure until the packet holds the replies.
  dov::files::unit_of_work message_file(journal_name);
  // Must precede the writing: `reopen_packet` would take replies already written for a leftover
  // and skip the unpacking, and the packet's earlier replies would then be missing from the
  // repacked message file.
  const bool reopened = reopen_packet(s, message_file);
  const reply_file_result written = write_reply_file(s, message_file, records, trailer);
  pack_reply_file(s, message_file);
  // Commits the unit, which puts the new packet in place, and only then deletes the packed texts.
  delete_reply_files(s, message_file, written.packed_texts);
  show_closing(s, written.reply_count, reopened);
  return EXIT_SUCCESS;
}
