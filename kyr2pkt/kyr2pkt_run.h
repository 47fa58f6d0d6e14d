// Kyr2Pkt's run: the reader's replies to a mailbag that Pkt2Kyr made
// become one FidoNet type-2 packet to the uplink.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/fido_config.h"
#include "formats/reply_reader.h"
#include "formats/reply_record.h"
#include "kyr2pkt/fido_reply.h"

namespace dov::kyr2pkt {

constexpr const char* journal_name = ".KYR2PKT.JNL";

struct run_settings {
  bool started_by_reader = false;
  std::uint8_t screen_attribute = 0x0B;
  char node = '1';
  std::string program_directory;  // "" or ends with '/'
  std::string mail_directory;     // "" or ends with '/'
  std::string bundle_path;        // "" or ends with '/'
  fido::fido_config config;
  std::string user_file_name;     // the user file's name, trimmed
  sender from;
};

// The window kit and the argument vector (error 21 without one outside
// the reader); the mail directory is the source's directory.
run_settings start_up(int argc, const char* const* argv);
// One run at a time in the current and the mail directory; a killed
// run's half-written packet removed (errors 23, 3).
void lock_directories(const run_settings& s);
void paint_screen(const run_settings& s);
// Errors 1 when no reply text ??.Msg is there, 25 when the disk has less
// room than 5/4 of them.
void check_disk_space(const run_settings& s);
// User%c.Kyr: errors 1 and 2.
void read_user_file(run_settings& s);
// Bat%cMail.Kyr's third line must name PKT2KYR and the uplink: error 1
// when it cannot be opened, 19 (a QWK mailbag's detail says to use
// Kyr2Rep) otherwise.
void read_mailbag_header(run_settings& s);
// Config.Kyr: 15 without a proper Address line (or with a malformed Boss
// line), 16 for a malformed Pointnet line; the origin text from
// Origin.Kyr, else the Origin line; the bundle path. The bundle path's
// directory is locked too.
void read_configuration(run_settings& s);
// Response.Kyr: errors 1 and 2 (also for more than 255 records).
std::vector<reply::reply_record> read_reply_headers(const run_settings& s);
// Each reply's area tag and the sender and MSGID of the message it
// answers, from Fido%c.Kyr: error 1 when it cannot be opened, 9 when a
// reply's area is not listed there.
std::vector<reply_message> match_replies(const run_settings& s, const std::vector<reply::reply_record>& records);

struct packet_result {
  std::string name;   // as it lies on disk
  unsigned replies = 0;
};
// Writes the packet, then puts it in place and deletes Response.Kyr and
// the packed reply texts together (error 3; error 1 when no reply text
// opens).
packet_result write_packet(const run_settings& s, std::vector<reply_message>& replies);

void show_closing(const run_settings& s, const packet_result& r);

}  // namespace dov::kyr2pkt
