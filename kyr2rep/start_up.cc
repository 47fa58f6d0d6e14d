/*
 * Takes a run from its command line to filled-in settings. start_up makes the settings with
 * directories and node, and the later steps use those to add the user record, the board header and
 * the configuration. lock_directories belongs before the other file steps, because it also undoes
 * what a killed run left behind. The settings object is all the steps hand on to each other, and a
 * step that cannot go on ends the run in fatal_error.
 */
#include "kyr2rep/start_up.h"

#include "common/converter_args.h"
#include "common/fatal_error.h"
#include "common/run_lock.h"
#include "common/window.h"
#include "formats/mailbag_format.h"
#include "formats/mailbag_reader.h"
#include "formats/user_record.h"
#include "kyr2rep/progress_box.h"
#include "platform/file_bytes.h"
#include "platform/files.h"
#include "platform/private_dir.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/unit_of_work.h"

namespace dov::kyr2rep {

namespace {
constexpr std::size_t mailbag_header_read_limit = 1 << 20;
}  // namespace

run_settings start_up(int argc, const char* const* argv) {
  screen::init();
  win::hide_cursor();
  const converter_args args = read_converter_args(argc, argv, converter_kind::kyr2rep);
  run_settings s;
  s.started_by_reader = args.started_by_reader;
  s.program_directory = files::directory_part(process::own_path());
  // When the reader starts the program, the mail directory stays empty, meaning the current one,
  // and the node keeps its default '1'.
  if (!s.started_by_reader) {
    s.mail_directory = files::directory_part(args.source);
    s.node = args.node;
  }
  s.screen_attribute = static_cast<std::uint8_t>(args.screen_attribute);
  return s;
}

void lock_directories(const run_settings& s) {
  lock_directory("");
  // Compared as directory entries and not as strings, so that the current directory spelled
  // another way is not locked twice.
  if (!s.mail_directory.empty() && !files::same_entry(s.mail_directory, "")) lock_directory(s.mail_directory);
  // Must follow the locks: before them, the journal could belong to a run still at work.
  recover_or_stop(journal_name);
  // The run holds the directory's lock: what a killed run left can go.
  files::remove_stale_private_directories(staging_prefix);
}

bool enough_space(std::int64_t total_bytes, std::int64_t free_bytes) {
  if (free_bytes < 0) return true;  // unknown: the writes themselves will tell
  // Multiplies before it divides, so that less than one byte is lost: 40000 * 5 / 4 asks for
  // 50000, and 49999 free bytes are too few.
  return free_bytes >= total_bytes * 5 / 4;
}

void check_disk_space(const run_settings& s) {
  show_status("Checking remaining/needed disk space...");
  const std::string pattern = reply_text_pattern(s);
  const std::vector<std::string> texts = files::find_files(pattern);
  if (texts.empty()) fatal_error(error::cannot_open, pattern);
  std::int64_t total = 0;
  for (const std::string& text : texts) {
    const std::int64_t size = files::file_size(text);
    // A negative size must not lower the total, so only positive ones count.
    if (size > 0) total += size;
  }
  if (!enough_space(total, files::free_space())) fatal_error(error::no_disk_space, s.mail_directory);
}

void read_user_file(run_settings& s) {
  show_status("Reading KYR User file...               ");
  const std::string path = user_file_path(s);
  const files::file_read file = files::read_file_bytes(path, user_record::size);
  if (file.status == files::read_status::cannot_open) fatal_error(error::cannot_open, path, file.error);
  // A failed read and a record that does not parse both leave `user` empty and share one error.
  const auto user = file.status == files::read_status::ok ? parse_user_record(file.bytes) : std::nullopt;
  if (!user) fatal_error(error::cannot_read, path, file.error);
  s.user = *user;
  show_user(s.user.name);
}

void read_mailbag_header(run_settings& s) {
  show_status("Reading KYR Mailbag...  ");
  const std::string path = mailbag_file_path(s);
  // The header is in the first lines; the rest of the mailbag is not read.
  const files::file_read file = files::read_file_bytes(path, mailbag_header_read_limit);
  if (file.status == files::read_status::cannot_open) fatal_error(error::cannot_open, path, file.error);
  const auto board = mailbag::parse_mailbag_header(file.bytes);
  win::put_text(box_row_board, box_label_column, "Send reply-bag to  :", label_attr);
  if (!board) {
    std::string detail = path;
    // This second parse serves the error text alone: a bag made by pkt2kyr still stops the run,
    // but with a hint naming the program that answers it.
    const auto made = formats::parse_bag_header(file.bytes);
    if (made && made->maker == formats::bag_maker::pkt2kyr) {
      // FidoNet mail is answered with a FidoNet packet.
      detail = detail_with_hint(path, mailbag::node_name(mailbag::mailbag_pattern, s.node), " (FidoNet: use Kyr2Pkt)");
    }
    fatal_error(error::no_node_line, detail);
  }
  s.board = *board;
  show_board(s);
}

void read_configuration(run_settings& s) {
  show_status("Reading KYR Configuration file...");
  s.config = config::load_config(s.program_directory);
}

}  // namespace dov::kyr2rep
