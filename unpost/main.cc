// UnPost: reply packets become the reader's reply files again.
#include <cstdlib>

#include "common/program_info.h"
#include "unpost/unpost_run.h"
#include "unpost/usage.h"

int main(int argc, char** argv) {
  dov::answer_help_or_version(argc, argv, {"unpost", dov::unpost::usage_text});
  using namespace dov::unpost;
  run_settings s = start_up(argc, argv);
  paint_screen(s);
  // Taken before the packets are searched for and the reply files written, so those steps run
  // under the lock.
  lock_current_directory();
  read_configuration(s);
  read_conference_table(s);
  const std::vector<std::string> packets = find_packets(s);
  std::vector<taken_reply> replies = take_back_replies(s, packets);
  // Replies come out of the packets without their number, so this has to precede the writing.
  number_replies(replies);
  write_reply_files(replies);
  show_closing(s, replies.size());
  return EXIT_SUCCESS;
}
