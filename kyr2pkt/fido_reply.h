// What one reply of the reader becomes in a FidoNet packet: the packed
// message's head and its text, kludges and closing lines included. Plain
// functions of the reply, so that tables of cases can test them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "formats/fido_packet.h"
#include "formats/reply_reader.h"
#include "formats/reply_record.h"

namespace dov::kyr2pkt {

// The longest origin line FTS-0004 allows.
constexpr std::size_t origin_line_limit = 79;

// Who sends, and through whom.
struct sender {
  std::string name;
  fido::address own;
  fido::address uplink;
  std::string origin;  // the origin line's text
};

// What the mailbag knows of the message a reply answers.
struct answered {
  std::optional<fido::address> address;  // its sender's
  std::string msgid;                     // "" when it had none
};

struct reply_message {
  const reply::reply_record* record = nullptr;
  std::string area_tag;  // "" for netmail (conference 0)
  answered to;
  std::uint32_t serial = 0;  // of our MSGID
};

// The reply's date as FTS-0001 writes it: "DD Mon YY  HH:MM:SS" from the
// record's day, month letters (any case; none that match: Jan), year and
// time, a blank of the day made 0.
std::string packed_date(const reply::reply_record& r);

// The addressee without an address the mailbag put after the name
// ("Jane Doe (2:280/100)" gives "Jane Doe" and the address).
struct addressee {
  std::string name;
  std::optional<fido::address> address;
};
addressee split_addressee(std::string_view text);

// " * Origin: <text> (<address>)", the text cut so that the line keeps to
// 79 characters.
std::string origin_line(std::string_view text, const fido::address& own);

// Where a netmail reply goes: the answered message's sender, else the
// address after the addressee's name, else the uplink.
fido::address netmail_destination(const reply_message& m, const sender& from);

// The packed message: head, kludge lines, the text with each of its
// lines (`text`: a DOS text, CR LF or LF) as one line ended by a carriage
// return, for echomail the tear and origin lines, and the closing zero.
std::string packed_message(const reply_message& m, const sender& from, std::string_view text,
                           std::string_view tear_line);

// "%08X" of the first number from `start` on, in steps of `step`, whose
// "<hex>.PKT" `taken` does not report; empty when every one is taken.
std::optional<std::uint32_t> free_packet_number(std::uint32_t start, std::uint32_t step,
                                                const std::function<bool(const std::string&)>& taken);
std::string packet_name(std::uint32_t number);

}  // namespace dov::kyr2pkt
