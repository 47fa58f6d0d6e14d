/*
 * Loads the mail directory's reply inputs into memory. It relies on settings filled in beforehand:
 * read_trailer takes its address and board identifier from the user record and the mailbag header,
 * so both must have been read first. read_conference_table puts its result back into the settings,
 * while read_reply_headers returns parsed records. A required file that cannot be used ends the
 * run; an origin file that cannot be opened does not.
 */
#include "kyr2rep/reply_input.h"

#include "common/fatal_error.h"
#include "formats/reply_reader.h"
#include "formats/reply_record.h"
#include "kyr2rep/progress_box.h"
#include "platform/file_bytes.h"
#include "platform/files.h"

namespace dov::kyr2rep {

namespace {
constexpr std::size_t origin_read_limit = 1 << 16;
}  // namespace

std::string read_trailer(const run_settings& s) {
  show_status("Reading Your Origin Line...      ");
  const files::file_read file = files::read_file_bytes(s.mail_directory + reply::origin_file_name, origin_read_limit);
  // Only a file that cannot be opened counts as no origin; after a read error, the bytes that did
  // arrive still go on as the text.
  const std::optional<std::string> origin =
      file.status == files::read_status::cannot_open ? std::nullopt : std::optional<std::string>(file.bytes);
  const reply::sender_address address{s.user.zone, s.user.net, s.user.node, s.user.point};
  return reply::build_trailer(reply::origin_text(origin), address, s.board.board_id, version_text);
}

void read_conference_table(run_settings& s) {
  const formats::conference_map_read table = formats::read_conference_map(s.mail_directory, s.node);
  if (table.status == formats::conference_map_status::damaged)
    fatal_error(error::cannot_read, s.mail_directory + formats::conference_map_name(s.node));
  s.conferences = table.map;
}

std::vector<reply::reply_record> read_reply_headers(const run_settings& s) {
  show_status("Reading Message Headers... ");
  const std::string path = s.mail_directory + reply::response_file_name;
  // As many whole records as the file's length promises, and no more.
  const std::int64_t length = files::file_size(path);
  // The division drops a partial record at the end. A length of zero or less gives zero records,
  // and the open below then decides between error 1 and error 2.
  const std::size_t records = length > 0 ? static_cast<std::size_t>(length) / reply::reply_record_size : 0;
  const std::size_t wanted = records * reply::reply_record_size;
  const files::file_read file = files::read_file_bytes(path, wanted);
  if (file.status == files::read_status::cannot_open) fatal_error(error::cannot_open, path, file.error);
  if (wanted == 0 || file.status == files::read_status::cannot_read || file.bytes.size() < wanted) {
    fatal_error(error::cannot_read, path, file.error);
  }
  return reply::parse_responses(file.bytes);
}

}  // namespace dov::kyr2rep
