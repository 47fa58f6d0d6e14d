// Writing the mailbag from FidoNet packets: Bat%cMail.Kyr, its index
// Mail%cIdx.Kyr, Summary%c.Kyr, the optional echo log and the node's
// Fido%c.Kyr, then the control files User%c.Kyr, Areas%c.Kyr,
// Access%c.Kyr and Bag_ID.Kyr, all through one unit of work.
//
// A message is read line by line and its entry built in one buffer that
// is reused, so memory does not grow with the packets.
#pragma once

#include <cstdint>
#include <string>

#include "formats/fido_packet.h"
#include "pkt2kyr/fido_entry.h"
#include "pkt2kyr/pkt2kyr_run.h"
#include "platform/output_file.h"
#include "platform/unit_of_work.h"

namespace dov::pkt2kyr {

class fido_mailbag {
 public:
  fido_mailbag(files::unit_of_work& work, run_settings& s);

  // Opens the index, summary, echo log, node file and mailbag: extended
  // in append mode (when the index exists), else replaced. In append mode
  // the areas of the node file are kept. Fatal error 1 when one cannot be
  // opened.
  void open_files();
  // One packet into the mailbag. False when the message limit stopped the
  // run inside it (the packet is then kept). Fatal errors: 1 (cannot
  // open), 2 (truncated or damaged), 7 (a message of another type), 8 (not
  // addressed to us), 16 (a plain type-2 packet to a point without a
  // Pointnet line), 18 (not version 2), 3 (a write failed).
  bool convert_packet(const std::string& path);
  // The control files, the node file's areas, then the commit (error 3);
  // the converted packets are deleted with it.
  run_counts finish();

 private:
  void check_destination(const fido::packet_header& h, const std::string& path) const;
  void convert_message(const fido::message_head& head, const fido::packet_header& packet,
                       fido::packet_reader& reader, const std::string& path);
  void write_file_header(const fido::address& uplink);
  void read_earlier_areas(const std::string& path);
  void stop_on_failed_write() const;

  files::unit_of_work& work_;
  run_settings& s_;
  area_map areas_;
  files::output_file* index_ = nullptr;
  files::output_file* summary_ = nullptr;
  files::output_file* echo_ = nullptr;
  files::output_file* node_file_ = nullptr;
  files::output_file* mailbag_ = nullptr;
  bool new_mailbag_ = true;
  bool uplink_known_ = false;
  fido::address uplink_;
  run_counts counts_;
  std::string limit_packet_;  // where the message limit stopped the run
  std::string entry_, body_, line_, summary_line_;
  message_facts facts_;
};

}  // namespace dov::pkt2kyr
