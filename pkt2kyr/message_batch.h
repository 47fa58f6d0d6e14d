// A batch of packed messages of one packet and what they become: the
// mailbag's entries, index records, summary, echo log and node file lines,
// all as bytes. Converting a batch reads and writes no file and cannot end
// the run, so batches are converted on helper threads; the thread that
// reads the packets fills them and writes their bytes out in order.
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
    unsigned number = 0;        // in the mailbag
    unsigned area = 0;
    std::size_t entry = 0;      // converted: where its entry begins in `mailbag`
  };
  fido::packet_header packet;  // the packet of every message here
  std::string input;           // room: input_length bytes from input_begin are the packet's
  std::size_t input_begin = 0;
  std::size_t input_length = 0;
  std::vector<message> messages;

  // Converted: entries as they follow each other in the mailbag, one
  // index record per message (its entry's offset left to the writer), the
  // other files' lines with their line ends.
  std::string mailbag, index, summary, echo, node;

  // For the conversion: reused from message to message.
  std::string body, line, from, scratch;
  message_facts facts;

  // The packet's bytes the messages lie in.
  std::string_view bytes() const { return std::string_view(input.data() + input_begin, input_length); }

  // Empty, for the next batch; the members keep their memory.
  void clear();
  // The same, the memory given back (after a message larger than a batch).
  void release();
};

// The batch's messages into its output, which clear() emptied when the
// batch was filled.
void convert_batch(message_batch& b, const batch_settings& s);

}  // namespace dov::pkt2kyr
