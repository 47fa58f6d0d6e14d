// One run of the reader: the open mailbag, the replies waiting, the
// settings, and the steps main() calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kyr/mailbag.h"
#include "kyr/replies.h"

namespace dov::kyr {

struct reader_args {
  char node = 0;         // 0: not given
  std::string directory; // "" : the current directory
  std::string error;     // not empty: the command line is wrong
};
// `kyr [-n NODE] [DIR]`.
reader_args parse_args(int argc, const char* const* argv);

struct session {
  std::string program_dir;  // ends with '/'
  mailbag bag;
  std::vector<stored_reply> replies;
  std::size_t wrap_width = 77;
  std::string search_text;  // the last one asked for, for '>'
};

// The current directory becomes the mail directory; $$Active.Kyr is made
// there and removed at every way out (normal end, fatal error, an ending
// signal, the key script running out). Ends with status 2 and one line
// on standard error when the arguments are wrong or nothing can be shown.
void start_up(session& s, const reader_args& a);
// The node: the given one, the only one, or one picked from a list.
// Fatal error 1 naming the index when there is none.
char choose_node(session& s, char given);
// Reads the mailbag and the replies (fatal error 1 naming the file that
// cannot be read).
void open_mailbag(session& s, char node);
// The area list, until the user leaves.
void run_area_list(session& s);
// The read marks written, $$Active.Kyr removed, the screen given back.
void finish(session& s);

// Reading the mailbag again after a child changed it (P, I).
void reopen(session& s);

// Replies: R/N on a letter (reply to it), E in an area (a new letter).
// Asks for the subject and addressee, writes the reply text with its
// quote, runs Kwil on it and records the reply when it was saved.
void reply_to(session& s, std::size_t letter, bool is_private);
void write_new(session& s, int area);
// Kwil on reply `k` of the replies again.
void edit_reply(session& s, std::size_t k);

// P: saves the marks, runs Kyr2Rep (its screen shown), reads everything
// again.
void pack_replies(session& s);
// I: picks a packet in the mail directory and has Qwk2Kyr add it.
void fetch_packet(session& s);

}  // namespace dov::kyr
