/*
 * Builds the run's file names by plain concatenation, so each directory setting must be empty or
 * already end with a slash; the message file gets no directory and lands in the current one.
 */
#include "kyr2rep/run_settings.h"

namespace dov::kyr2rep {

std::string user_file_path(const run_settings& s) { return s.mail_directory + mailbag::node_name(mailbag::user_pattern, s.node); }
std::string mailbag_file_path(const run_settings& s) { return s.mail_directory + mailbag::node_name(mailbag::mailbag_pattern, s.node); }
std::string reply_text_pattern(const run_settings& s) { return s.mail_directory + reply_text_wildcard; }
std::string message_file_name(const run_settings& s) { return s.board.board_id + ".Msg"; }
std::string packet_path(const run_settings& s) { return s.config.bundle_path + s.board.board_id + ".REP"; }

}  // namespace dov::kyr2rep
