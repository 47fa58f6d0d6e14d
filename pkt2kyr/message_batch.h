// A batch of packed messages of one packet and what they become: the
// mailbag's entries, index records, summary, echo log and node file lines,
// all as bytes. Converting a batch reads and writes no file and cannot end
// the run, so batches are converted on helper threads. The packets' bytes
// and numbered messages come from the read-ahead (packet_feed); the
// calling thread writes the batches' bytes out in order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/fido_packet.h"
#include "pkt2kyr/fido_entry.h"

namespace dov::pkt2kyr {

// What converting a message needs beside the message.
struct batch_settings {
  bool mark_read = false;
  std::string user_name;     // upper case, blank-padded to 25
  bool echo_log = false;     // echo log lines are made
  const area_map* areas = nullptr;  // only the names of the messages' areas are read
};

struct message_batch {
  struct message {
    fido::message_view packed;  // views `input`
    unsigned area = 0;
    unsigned number = 0;        // in the mailbag
  };
  fido::packet_header packet;  // the packet of every message here
  std::vector<char> input;     // room the packet's bytes lie in
  std::vector<message> messages;

  // Converted: entries as they follow each other in the mailbag, one
  // index record per message (its entry's offset counted from the start
  // of `mailbag`, for the writer to move on), the other files' lines with
  // their line ends; how many messages are to the user.
  std::string mailbag, index, summary, echo, node;
  unsigned to_user = 0;

  // For the conversion: reused from message to message.
  std::string body, line, from, scratch;
  message_facts facts;

  // Empty, for the next batch; the members keep their memory.
  void clear();
  // The same, the memory given back (after a message larger than a batch).
  void release();
};

// The batch's messages into its output, which clear() emptied when the
// batch was filled.
void convert_batch(message_batch& b, const batch_settings& s);

}  // namespace dov::pkt2kyr
