// Pkt2Kyr: FidoNet type-2 packets become a Kyr mailbag.
#include <cstdlib>

#include "common/program_info.h"
#include "pkt2kyr/pkt2kyr_run.h"
#include "pkt2kyr/usage.h"

int main(int argc, char** argv) {
  dov::answer_help_or_version(argc, argv, {"pkt2kyr", dov::pkt2kyr::usage_text});
  using namespace dov::pkt2kyr;
  run_settings s = start_up(argc, argv);
  paint_screen(s);
  lock_directories(s);
  read_configuration(s);
  // Found once and kept constant, so that the disk space check and the conversion are given the
  // same packets in the same order.
  const std::vector<std::string> packets = find_packets(s);
  check_disk_space(s, packets);
  const run_counts counts = convert_packets(s, packets);
  show_closing(s, counts);
  return EXIT_SUCCESS;
}
