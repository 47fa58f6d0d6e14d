// Writing the mailbag from FidoNet packets: Bat%cMail.Kyr, its index
// Mail%cIdx.Kyr, Summary%c.Kyr, the optional echo log and the node's
// Fido%c.Kyr, then the control files User%c.Kyr, Areas%c.Kyr,
// Access%c.Kyr and Bag_ID.Kyr, all through one unit of work.
//
// The packets are read ahead on a helper thread (packet_feed) in pieces
// of whole messages, numbered and with their areas, each piece becoming a
// batch without a copy; the calling thread applies the message limit and
// reports damage in order, helper threads convert the batches, and the
// calling thread writes each batch's bytes in order. Memory stays
// flat: a few batches of fixed size, and a message larger than a batch
// held whole while it is converted.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/batch_pipeline.h"
#include "common/buffered_output.h"
#include "common/fatal_error.h"
#include "formats/fido_packet.h"
#include "pkt2kyr/fido_entry.h"
#include "pkt2kyr/message_batch.h"
#include "pkt2kyr/packet_feed.h"
#include "pkt2kyr/pkt2kyr_run.h"
#include "platform/output_file.h"
#include "platform/unit_of_work.h"

namespace dov::pkt2kyr {

class fido_mailbag {
 public:
  fido_mailbag(files::unit_of_work& work, run_settings& s);
  ~fido_mailbag();  // the batches in work are dropped

  // Opens the index, summary, echo log, node file and mailbag: extended
  // in append mode (when the index exists), else replaced. In append mode
  // the areas of the node file are kept. Fatal error 1 when one cannot be
  // opened.
  void open_files();
  // The packets that convert_packet() is then given, in that order: they
  // are read ahead from now on.
  void read_ahead(const std::vector<std::string>& packets);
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
  // Bytes of packets a batch is filled with; a message that does not fit
  // makes a larger batch of its own, converted on the calling thread.
  static constexpr std::size_t batch_bytes = 1 << 18;

  void check_destination(const fido::packet_header& h, const std::string& path) const;
  // Counts the batch's messages, which came with the piece `p`, and makes
  // their new areas; false when the message limit stops the run in the
  // piece (the messages past it dropped, limit_packet_ set).
  bool take_messages(message_batch& b, const packet_piece& p, const std::string& path);
  // The batches in work written out, then the fatal error (with the
  // system's reason, when one is given).
  [[noreturn]] void stop(error::code code, const std::string& path, int system_error = 0);
  // A converted batch, in its turn: its entries' offsets put in its index
  // records (error 3 past 2 GB), the count on the screen, then its bytes
  // into each file (error 3 when a write failed).
  void write_batch(message_batch& b);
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
  buffered_output index_out_, summary_out_, echo_out_, node_out_, mailbag_out_;
  bool new_mailbag_ = true;
  bool uplink_known_ = false;
  fido::address uplink_;
  run_counts counts_;
  std::string limit_packet_;  // where the message limit stopped the run
  batch_settings settings_;
  std::unique_ptr<batch_pipeline<message_batch>> pipeline_;
  std::unique_ptr<packet_feed> feed_;
};

}  // namespace dov::pkt2kyr
