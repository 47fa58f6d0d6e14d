// Builds QWK packets for tests: CONTROL.DAT from its fields, MESSAGES.DAT
// from a list of messages, and whole packet directories with the board's
// text files, under any letter case of the file names.
//
// Everything is bytes, so a test can damage a good packet afterwards (cut
// the tail, break a count, put junk in a field) at the offsets below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/qwk_block.h"

namespace dov::test {

// Byte that ends a line in QWK message text; the header block is laid
// out in formats/qwk_block.h.
inline constexpr char qwk_line_end = static_cast<char>(qwk_block::line_end);

struct qwk_conference {
  std::uint16_t number = 0;
  std::string name;
};

// The lines of CONTROL.DAT. Every field is written as given (nothing is
// cut or padded), so overlong and odd values can be tested.
struct qwk_control {
  std::string board_name = "Dov Test Board";
  std::string city = "Springfield";
  std::string phone = "555-1212";
  std::string sysop = "Sam Sysop, Sysop";        // line 4 as a whole
  std::string serial_and_id = "1234,DOVTEST";    // line 5 as a whole
  std::string packet_date = "12-20-26,19:30:00";
  std::string user_name = "Jane Doe";
  std::string menu_file = "";
  std::string line9 = "0";
  std::string message_count = "0";              // line 10
  // Line 11 is conferences.size() - 1 unless given here.
  std::optional<std::string> conference_count;
  std::vector<qwk_conference> conferences = {{0, "Main Board"}, {1, "General"}};
  std::string welcome_file = "WELCOME";
  std::string news_file = "NEWS";
  std::string goodbye_file = "GOODBYE";
  // Lines written after the goodbye line (never read by the converter).
  std::vector<std::string> extra_lines;
  std::string line_end = "\r\n";
  // false: the last line written has no line end.
  bool end_last_line = true;
};

// CONTROL.DAT's bytes.
std::string control_dat(const qwk_control& control);

struct qwk_message {
  char status = ' ';
  std::string number = "1";           // offset 1, 7 characters
  std::string date = "07-04-91";      // offset 8, 8 characters
  std::string time = "13:45";         // offset 16, 5 characters
  std::string to = "JANE DOE";
  std::string from = "John Smith";
  std::string subject = "Hello";
  std::string password;
  std::string reference = "0";        // offset 108, 8 characters
  std::uint16_t conference = 0;
  std::uint8_t active = qwk_block::active_flag;
  // The text as stored, before padding: give line ends (0xE3) yourself,
  // or build it with qwk_body().
  std::string body;
  // Byte that fills the last text block after the body.
  char padding = ' ';
  // The block count field as written; by default the real count
  // (1 + the text blocks), as decimal text.
  std::optional<std::string> block_count;
};

// Lines joined, each followed by 0xE3.
std::string qwk_body(const std::vector<std::string>& lines);

// Number of 128-byte blocks the message takes, its header included.
std::size_t qwk_block_count(const qwk_message& message);

// The message's header block (128 bytes). Text fields are padded with
// spaces and cut to their width.
std::string qwk_header_block(const qwk_message& message);

// MESSAGES.DAT's bytes: the producer block, then every message's header
// and text blocks.
std::string messages_dat(const std::vector<qwk_message>& messages,
                         const std::string& producer = "Produced by the Dov test fixture");

// How the packet's file names are spelt on disk.
enum class qwk_name_case {
  upper,  // CONTROL.DAT
  lower,  // control.dat
  mixed   // Control.Dat
};

// A name spelt in the given case ("Control.Dat" style for mixed: the
// first letter of the name and of the extension upper-cased).
std::string qwk_file_name(const std::string& name, qwk_name_case name_case);

struct qwk_file {
  std::string name;  // as it lies on disk (not recased)
  std::string bytes;
  // Last-written date and time to set (local time), when given.
  struct time {
    int year, month, day, hour, minute;
  };
  std::optional<time> modified;
};

struct qwk_packet {
  qwk_control control;
  std::vector<qwk_message> messages;
  // Welcome, news, bulletins and any other file of the packet.
  std::vector<qwk_file> files;
  qwk_name_case name_case = qwk_name_case::upper;
  // Leave out a file to test its absence.
  bool write_control = true;
  bool write_messages = true;
};

// Writes the packet's files into `dir` (which must exist): CONTROL.DAT
// and MESSAGES.DAT named in the packet's case, the other files as named.
void write_packet(const std::string& dir, const qwk_packet& packet);

// Sets a file's last-written time (local time); false on failure.
bool set_modification_time(const std::string& path, const qwk_file::time& when);

}  // namespace dov::test
