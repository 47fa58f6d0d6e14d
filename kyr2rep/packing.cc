#include "kyr2rep/packing.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "common/checked_output.h"
#include "common/fatal_error.h"
#include "formats/reply_message_file.h"
#include "formats/reply_record.h"
#include "formats/run_archiver.h"
#include "kyr2rep/progress_box.h"
#include "platform/ascii_case.h"
#include "platform/file_bytes.h"
#include "platform/files.h"
#include "platform/private_dir.h"
#include "platform/process.h"

namespace dov::kyr2rep {

namespace {

bool packet_exists(const run_settings& s) { return files::is_ordinary_file(packet_path(s)); }

// Writes `bytes` as the new file `path`; false when any step fails.
bool write_new_file(const std::string& path, std::string_view bytes) {
  std::FILE* f = files::create(path, files::name_case::as_given);
  if (f == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}

// The archiver's own directory for the run, gone however the run ends,
// with the files it works on: whatever it leaves beside them (zip's
// temporary files) goes with it.
std::string make_staging_directory() {
  const std::string dir = files::make_private_directory(staging_prefix);
  if (dir.empty()) fatal_error(error::cannot_write, staging_prefix);
  files::remove_directory_at_exit(files::absolute_path(dir));
  return dir + "/";
}

// The archiver that exits 0 is not taken at its word: the unpack row run
// on the packet it made, in a directory of its own, must give back the
// message file byte for byte. Error 20 naming the pack program otherwise.
void check_packet(const run_settings& s, const std::string& staging, const std::string& packet_name,
                  const std::string& message_name, const std::string& message_bytes) {
  show_status("Checking the reply packet...  ");
  const std::string check = staging + "check";
  if (!files::make_directory(check)) fatal_error(error::cannot_write, check);
  const config::archiver_row& row = s.config.archiver;
  std::vector<std::string> words = process::switch_words(row.unpack_switches);
  words.push_back("../" + packet_name);
  words.push_back(message_name);
  const process::child_result r = process::run_quiet_child(check, row.unpack_program, words);
  if (!r.started) fatal_error(error::cannot_execute, archiver::child_failure_text(row.unpack_program, r));
  const std::string unpacked = files::resolve(check + "/" + message_name);
  const std::optional<std::string> back =
      r.completion == 0 && files::is_plain_file(unpacked) ? files::read_whole_file(unpacked) : std::nullopt;
  if (!back || *back != message_bytes)
    fatal_error(error::cannot_execute, "'" + row.pack_program + "' made a packet without " + message_name);
}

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
  const config::archiver_row& row = s.config.archiver;
  const std::string* missing = nullptr;
  if (!archiver::archiver_available(row.pack_program)) missing = &row.pack_program;
  // The unpack program checks every packet made.
  if (!missing && !archiver::archiver_available(row.unpack_program)) missing = &row.unpack_program;
  if (missing) {
    process::child_result not_found;
    not_found.dos_error = process::dos_file_not_found;
    fatal_error(error::cannot_execute, archiver::child_failure_text(*missing, not_found));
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
      archiver::run_archiver(s.config.archiver.unpack_program, s.config.archiver.unpack_switches, archiver::name_on_disk(packet_path(s)),
                   archiver::name_on_disk(message), s.screen_attribute);
      // The archiver names the file as the packet stores it.
      const std::string found = files::resolve(message);
      if (!existed && found != made && files::exists(found) && !message_file.will_be_made(found))
        fatal_error(error::cannot_write, message_file.journal());
      // A member that is a link (or anything but an ordinary file) points
      // outside the packet: refused, and removed with the run's undo.
      if (!existed && files::exists(found) && !files::is_plain_file(found))
        fatal_error(error::not_a_reply_packet, archiver::name_on_disk(packet_path(s)));
      // A packet that gives no message file is treated as new (block 0 is
      // written); one that gives a damaged one stops the run before any
      // reply goes after the damage, and the file the unpacking made goes.
      if (files::file_size(message) > 0 && !reply_message_file::file_sound(message, s.board.board_id)) {
        if (!existed) files::remove(files::resolve(message));
        fatal_error(error::not_a_reply_packet, archiver::name_on_disk(packet_path(s)));
      }
    }
  }
  if (leftover && !reply_message_file::file_sound(message, s.board.board_id)) {
    fatal_error(error::not_a_reply_packet, archiver::name_on_disk(message));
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
  const std::string response = files::resolve(s.mail_directory + reply::response_file_name);
  if (!files::removable(response)) fatal_error(error::cannot_execute, s.mail_directory + reply::response_file_name);
  message_file.delete_when_committed(response);
  commit_or_stop(message_file);
  if (files::exists(response)) fatal_error(error::cannot_execute, s.mail_directory + reply::response_file_name);
  // Told as the DOS command line would read; carried out with its parts
  // as values, so a mail directory of any length or with blanks works.
  // Its messages ("File not found") are of no use to anyone: no No.Msg is
  // left in the mail directory.
  const int status =
      process::delete_matching(s.mail_directory, reply_text_wildcard, "", files_to_spare(s, packed_texts));
  if (status != 0) fatal_error(error::cannot_execute, delete_command_line(s));
  message_file.finished();
}

void pack_reply_file(const run_settings& s, files::unit_of_work& message_file) {
  show_status("Packing reply messages...     ");
  const std::string packet = archiver::name_on_disk(packet_path(s));
  const std::string message = archiver::name_on_disk(message_file_name(s));
  const std::string packet_name = files::name_part(packet), message_name = files::name_part(message);
  // The archiver works on copies in the staging directory; the packet
  // takes its new bytes only together with the message file's commit, so
  // a run that stops, or is killed, while the archiver runs leaves the
  // packet as it was, and the next run packs the same replies into it once.
  const std::string staging = make_staging_directory();
  const files::file_read written = files::read_file_bytes(message);
  if (written.status != files::read_status::ok) fatal_error(error::cannot_read, message, written.error);
  if (packet_exists(s)) {
    const files::file_read old = files::read_file_bytes(packet);
    if (old.status != files::read_status::ok) fatal_error(error::cannot_read, packet, old.error);
    if (!write_new_file(staging + packet_name, old.bytes)) fatal_error(error::cannot_write, packet);
  }
  if (!write_new_file(staging + message_name, written.bytes)) fatal_error(error::cannot_write, message);
  archiver::run_archiver(s.config.archiver.pack_program, s.config.archiver.pack_switches, packet_name, message_name,
               s.screen_attribute, staging);
  check_packet(s, staging, packet_name, message_name, written.bytes);
  // An archiver that moves the file into the packet takes the message file
  // with it once the packet is in place; one that copies it leaves it, as
  // it always did.
  if (!files::exists(staging + message_name)) message_file.delete_when_committed(files::resolve(message));
  const files::file_read made = files::read_file_bytes(staging + packet_name);
  if (made.status != files::read_status::ok) fatal_error(error::cannot_read, packet, made.error);
  files::output_file& staged = replace_or_stop(message_file, packet, files::name_case::as_given);
  staged.write(made.bytes);
  // The reader's files are deleted only once the packet is on the disk.
  // Until the unit is committed a failure undoes the message file.
  if (!staged.finish()) stop_writing(staged);
}

}  // namespace dov::kyr2rep
