// "Fido%c.Kyr", beside a mailbag that Pkt2Kyr made: what Kyr2Pkt needs to
// answer its messages and that the mailbag's own files have no room for.
// A DOS text file of lines:
//   A <area> <tag> <name>          an echo area: its number, AREA: tag, name
//   M <number> <address> [<msgid>] a message: its number in the mailbag,
//                                  the sender's full address, its MSGID
// Pkt2Kyr adds M lines as it converts and the A lines of its area table at
// the end of each run; a later A line of the same area counts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/fido_packet.h"

namespace dov::fido {

constexpr const char* node_file_pattern = "Fido%c.Kyr";

// The lines, without their line ends.
std::string area_entry(unsigned area, std::string_view tag, std::string_view name);
std::string message_entry(unsigned number, const address& sender, std::string_view msgid);
// The same, appended to `out`.
void put_message_entry(std::string& out, unsigned number, const address& sender, std::string_view msgid);

struct node_line {
  enum class kind { area, message, other } what = kind::other;
  unsigned number = 0;     // the area or the message number
  std::string tag, name;   // of an area
  address sender;          // of a message
  std::string msgid;       // of a message; may be empty
};
// A line of the file (its line end dropped); `other` for anything that is
// not a whole A or M line.
node_line parse_node_line(std::string_view line);

}  // namespace dov::fido
