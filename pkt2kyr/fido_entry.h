// What one FidoNet message becomes in the mailbag: its area, the sender's
// address, the entry's head lines and its text lines, each a plain
// function of the message so that tables of cases can test it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "formats/fido_packet.h"

namespace dov::pkt2kyr {

constexpr std::size_t area_count = 256;
constexpr const char* netmail_area_name = "NETMAIL";
// Lines of text are wrapped to this width in the mailbag.
constexpr std::size_t wrap_width = 79;

// Echo area numbers: fixed ones first (the configuration's Area lines, a
// mailbag's earlier runs), then free numbers in order of first appearance.
class area_map {
 public:
  area_map();
  // Area `number` (1..255) is `tag`; false when the number or the tag is
  // taken already.
  bool fix(unsigned number, std::string_view tag, std::string_view name);
  // The area of an AREA: tag (letter case ignored): its number, a new one
  // named by the tag (`made` then set), or 0 when all 255 are taken.
  unsigned area_of(std::string_view tag, bool& made);
  unsigned area_of(std::string_view tag) {
    bool made = false;
    return area_of(tag, made);
  }
  const std::string& name(unsigned area) const { return names_[area]; }
  const std::string& tag(unsigned area) const { return tags_[area]; }
  const std::array<std::string, area_count>& names() const { return names_; }

 private:
  std::array<std::string, area_count> tags_, names_;
  std::unordered_map<std::string, unsigned> by_tag_;
  unsigned next_free_ = 1;
};

// What the text of a message says about it, gathered while its lines are
// read.
struct message_facts {
  std::string area_tag;  // empty: netmail
  std::string msgid;     // the ^AMSGID value
  std::optional<fido::address> msgid_address, origin_address, intl_orig;
  std::uint16_t fmpt = 0;
  // Nothing known, for the next message (the texts keep their memory).
  void clear();
};

// One line of the text: kludges, AREA and SEEN-BY go into `facts` (false:
// the line is not shown); other lines are shown (true).
bool note_line(std::string_view line, bool first_line, message_facts& facts);

// The sender's full address: for netmail INTL's origin (with FMPT), else
// the MSGID's, else the message head's net and node in the packet's zone;
// for echomail the origin line's, else the MSGID's, else the packet's
// origin.
fido::address sender_address(const message_facts& facts, const fido::message_view& head,
                             const fido::packet_header& packet);

// A line of a message's text as it is read: a line feed of its own, from
// a writer that ends lines the Unix way, ends nothing (the carriage
// return does) and is dropped. `scratch` holds the line when it had one.
std::string_view without_line_feeds(std::string_view line, std::string& scratch);

// The AREA: tag of a message's text (from its first line, as note_line
// reads it); empty for netmail. `scratch` may hold the line.
std::string_view echo_tag(std::string_view text, std::string& scratch);

// Appends the From field: the name and " (address)" when both fit 25
// characters, else the name.
void put_from_field(std::string& out, std::string_view name, const fido::address& a);

// The date as the mailbag shows it, "DD Mon YY  HH:MM:SS" (19 characters):
// FTS-0001's form as it stands, SEAdog's "Www DD Mon YY HH:MM" rewritten,
// anything else cut or blank-padded to 19.
std::string date_text(std::string_view packed_date);

// Appends lines 1 to 5 of the entry, each with its line end.
void put_entry_head(std::string& out, unsigned number, const fido::message_view& head, std::string_view from,
                    std::string_view date, std::string_view area_name, unsigned area);

// Appends a line of text wrapped at blanks to lines of at most
// wrap_width characters (a word longer than that cut), each with its line
// end; an empty line stays one empty line.
void put_wrapped(std::string& out, std::string_view line);

// The mailbag's third header line: "=   PKT2KYR * %-8.8s * %-50.50s   ="
// with the board identifier and the uplink's address.
std::string pkt2kyr_header_line(std::string_view board_id, const fido::address& uplink);
// The second header line, naming this program (79 characters).
std::string pkt2kyr_banner_line();
constexpr std::string_view board_id = "FIDONET";

}  // namespace dov::pkt2kyr
