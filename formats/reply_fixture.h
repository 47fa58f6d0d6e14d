// Builds the files Kyr2Rep reads, for tests and benchmarks: the user file
// and mailbag header that Qwk2Kyr writes, and the reader's "Response.Kyr"
// records. Everything is bytes, so a test can damage a good file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dov::fixture {

struct user_entry {
  std::string name = "JANE DOE";  // stored upper case, padded to 25
  std::uint16_t zone = 0, net = 0, node = 0, point = 0;
};
// The 43-byte "User%c.Kyr" record, through the record's encoder.
std::string user_file(const user_entry& user);

// The mailbag file's four header lines, the third naming the board:
// "=   QWK2KYR * %-8.8s * %-50.50s   =", and one entry line after them.
// Written here from the layout, not by the mailbag's writer, so that the
// reader's side is tested against an independent writing.
std::string mailbag_file(const std::string& board_id, const std::string& description);

struct reply_entry {
  std::uint16_t number = 1;
  std::uint16_t reference = 0;
  std::uint16_t conference = 0;
  std::uint16_t flags = 0;
  std::string to = "ALL";
  std::string subject = "Hello";
  std::string date = "20 Dec 26  19:30:00";  // "dd Mmm yy  hh:mm:ss"
};
// One 157-byte "Response.Kyr" record, written here from the layout rather
// than by the record's encoder, so that a test can give the reader's side
// records the encoder never makes (a subject filling its 71 bytes, other
// seconds) and the encoder is checked against an independent writing.
std::string response_record(const reply_entry& reply);
std::string response_file(const std::vector<reply_entry>& replies);

}  // namespace dov::fixture
