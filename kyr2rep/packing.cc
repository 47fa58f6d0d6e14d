#include "kyr2rep/packing.h"

#include <algorithm>

#include "common/checked_output.h"
#include "common/fatal_error.h"
#include "formats/reply_message_file.h"
#include "formats/reply_reader.h"
#include "formats/run_archiver.h"
#include "kyr2rep/progress_box.h"
#include "platform/ascii_case.h"
#include "platform/file_bytes.h"
#include "platform/files.h"
#include "platform/process.h"

namespace dov::kyr2rep {

namespace {


bool packet_exists(const run_settings& s) { return files::is_ordinary_file(packet_path(s)); }


// Every file the deletion must spare: the message file when its name has the
// reply texts' form (a board of one or two characters), and every "??.Msg"
// file of the mail directory that is not a packed reply text.
std::vector<std::string> files_to_spare(const run_settings& s, const std::vector<std::string>& packed_texts) {
  std::vector<std::string> spare{files::resolve(message_file_name(s))};
  for (const std::string& found : files::find_files(reply_text_pattern(s))) {
    if (std::find(packed_texts.begin(), packed_texts.end(), found) == packed_texts.end()) spare.push_back(found);
  }
  return spare;
}

}  // namespace

void check_archivers(const run_settings& s) {
  const archiver_row& row = s.config.archiver;
  const std::string* missing = nullptr;
  if (packet_exists(s) && !archiver_available(row.unpack_program)) missing = &row.unpack_program;
  if (!missing && !archiver_available(row.pack_program)) missing = &row.pack_program;
  if (missing) {
    process::child_result not_found;
    not_found.dos_error = process::dos_file_not_found;
    fatal_error(error::cannot_execute, child_failure_text(*missing, not_found));
  }
}

bool reopen_packet(const run_settings& s, files::unit_of_work& message_file) {
  const bool reopened = packet_exists(s);
  const std::string message = message_file_name(s);
  // A message file found here was not made by a run that failed or was
  // killed (those are undone): it is one an archiver that does not move
  // the file left after packing, or one of an older build, holding the
  // packet's replies or more. Unpacking over it could bring back an older
  // copy, so it is extended instead, once it has passed the check below.
  const bool leftover = files::file_size(message) > 0;
  if (reopened) {
    show_status("Reopening outgoing reply-bag...");
    if (!leftover) {
      const bool existed = files::exists(message);
      // What the unpacking makes belongs to this run until it commits: a
      // half-unpacked file (the archiver failing, Ctrl-C, a kill) is
      // removed, never taken by the next run for a leftover.
      const std::string made = files::creation_path(message, files::name_case::package, false);
      if (!existed && !message_file.will_be_made(made)) fatal_error(error::cannot_write, message_file.journal());
      run_archiver(s.config.archiver.unpack_program, s.config.archiver.unpack_switches, name_on_disk(packet_path(s)),
                   name_on_disk(message), s.screen_attribute);
      // The archiver names the file as the packet stores it.
      const std::string found = files::resolve(message);
      if (!existed && found != made && files::exists(found) && !message_file.will_be_made(found))
        fatal_error(error::cannot_write, message_file.journal());
      // A packet that gives no message file is treated as new (block 0 is
      // written); one that gives a damaged one stops the run before any
      // reply goes after the damage, and the file the unpacking made goes.
      if (files::file_size(message) > 0 && !reply_message_file::file_sound(message, s.board.board_id)) {
        if (!existed) files::remove(files::resolve(message));
        fatal_error(error::not_a_reply_packet, name_on_disk(packet_path(s)));
      }
    }
  }
  if (leftover && !reply_message_file::file_sound(message, s.board.board_id)) {
    fatal_error(error::not_a_reply_packet, name_on_disk(message));
  }
  return reopened;
}

std::string delete_command_line(const run_settings& s) {
  return "DEL " + s.mail_directory + reply_text_wildcard;
}

void delete_reply_files(const run_settings& s, files::unit_of_work& message_file,
                        const std::vector<std::string>& packed_texts) {
  show_status("Deleting KYR Response files...");
  // Response.Kyr goes with the commit that puts the packet in place, and a
  // run killed in between is finished by the next one: either the packet
  // holds the replies or Response.Kyr still lists them. One that could not
  // be deleted is found out first, while a failure still changes nothing.
  const std::string response = files::resolve(s.mail_directory + response_file_name);
  if (!files::removable(response)) fatal_error(error::cannot_execute, s.mail_directory + response_file_name);
  message_file.delete_when_committed(response);
  commit_or_stop(message_file);
  if (files::exists(response)) fatal_error(error::cannot_execute, s.mail_directory + response_file_name);
  // Told as the DOS command line would read; carried out with its parts
  // as values, so a mail directory of any length or with blanks works.
  // Its messages ("File not found") are of no use to anyone: no No.Msg is
  // left in the mail directory.
  const int status =
      process::delete_matching(s.mail_directory, reply_text_wildcard, "", files_to_spare(s, packed_texts));
  if (status != 0) fatal_error(error::cannot_execute, delete_command_line(s));
}

void pack_reply_file(const run_settings& s, files::unit_of_work& message_file) {
  show_status("Packing reply messages...     ");
  const std::string packet = name_on_disk(packet_path(s));
  // The archiver works on a copy of the packet, which takes the packet's
  // place only together with the message file: a run that stops, or is
  // killed, while the archiver runs leaves the packet as it was, and the
  // next run packs the same replies into it once.
  const bool existed = packet_exists(s);
  files::output_file& staged = replace_or_stop(message_file, packet, files::name_case::as_given);
  if (existed) {
    const file_read old = read_file_bytes(packet);
    if (old.status != read_status::ok) fatal_error(error::cannot_read, packet);
    staged.write(old.bytes);
  }
  if (!staged.finish()) stop_writing(staged);
  // A new packet is made by the archiver itself: an empty file is no archive.
  if (!existed) files::remove(staged.written_path());
  run_archiver(s.config.archiver.pack_program, s.config.archiver.pack_switches, staged.written_path(),
               name_on_disk(message_file_name(s)), s.screen_attribute);
  // The reader's files are deleted only once the packet is on the disk.
  // Until the unit is committed a failure undoes the message file.
  if (!files::sync_file(staged.written_path())) fatal_error(error::cannot_write, packet);
}

}  // namespace dov::kyr2rep
