/*
 * Does the work of an UnPost run in steps that a caller takes in order, with run_settings carrying
 * what the early steps read to the later ones. The directory is locked first, since cleaning up
 * after a killed run relies on no other run being active. Configuration and conference table must
 * be read before the packets are taken back, as these need the archiver, the wrap width and the
 * areas. The replies then stay in memory, get their numbers, and are written as one unit. Failures
 * go to fatal_error, and the code after such a call relies on its not returning.
 */
#include "unpost/unpost_run.h"

#include <algorithm>
#include <cstdio>

#include "common/checked_output.h"
#include "common/converter_args.h"
#include "common/fatal_error.h"
#include "common/progress_box.h"
#include "common/run_lock.h"
#include "formats/reply_record.h"
#include "formats/run_archiver.h"
#include "platform/file_bytes.h"
#include "platform/files.h"
#include "platform/private_dir.h"
#include "platform/process.h"

namespace dov::unpost {
namespace {

constexpr const char* packet_extension = ".REP";
constexpr const char* message_extension = ".MSG";
// Used both to make the private directory and to find stale ones, so a directory left under
// another prefix would not be cleaned up.
constexpr const char* private_prefix = ".DOV-REP-";
constexpr const char* reply_text_pattern = "??.Msg";
// What a killed run must have undone.
constexpr const char* journal_name = ".UNPOST.JNL";

constexpr int packet_row = 0;
constexpr int target_row = 1;
constexpr int count_row = 4;
constexpr const char* packet_label = "Reply packet        :";
constexpr const char* count_label = "Working on reply    :";

constexpr progress::banner_lines banner = {
    " Convert a QWK Reply-bag back to KYR Replies ",
    progress::reader_subtitle,
    {" UnPost: part of the Kalvane Conversion System, by the DOV developers ",
     progress::copyright_notice,
     progress::trademark_notice,
     " The reply packets themselves are kept as they are. "}};

// The board a packet is for: its name without the extension.
std::string board_of(const std::string& packet) {
  const std::string name = files::name_part(packet);
  // Cuts at the last dot: "MY.BBS.REP" gives "MY.BBS". Without a dot the whole name is taken.
  return name.substr(0, name.rfind('.'));
}

// Unpacks one packet into a fresh private directory and gives its message
// file's bytes.
std::string unpacked_message_file(const run_settings& s, const std::string& packet) {
  // The run holds the directory's lock: what a killed run left can go.
  files::remove_stale_private_directories(private_prefix);
  const std::string dir = files::make_private_directory(private_prefix);
  if (dir.empty()) fatal_error(error::cannot_write, private_prefix);
  // Registered right after it is made, so that a fatal error further on does not leave the
  // unpacked mail behind.
  files::remove_directory_at_exit(dir);

  const config::archiver_row& row = s.config.archiver;
  std::vector<std::string> words = process::switch_words(row.unpack_switches);
  // The archiver works in the private directory, where a relative packet name would not be found.
  words.push_back(files::absolute_path(packet));
  const process::child_result r = process::run_quiet_child(dir, row.unpack_program, words);
  // An archiver that runs and fails on the packet says it is none; so does
  // a member that is a link (pointing outside) or no ordinary file.
  const bool sound = r.started && r.completion == 0 && files::holds_only_plain_files(dir);
  // Cleared here, before either of the two fatal errors below ends the run.
  if (!sound) files::remove_directory_tree(dir);
  // Has to come before the next check: a program that did not start also leaves `sound` false, and
  // a missing archiver would be blamed on the packet.
  if (!r.started) fatal_error(error::cannot_execute, archiver::child_failure_text(row.unpack_program, r));
  if (!sound) fatal_error(error::not_a_reply_packet, packet);

  // The message file is looked for under the packet's own name: HOME.REP must hold HOME.MSG, so a
  // renamed packet is refused.
  const std::string message_file = board_of(packet) + message_extension;
  files::file_read file = files::read_file_bytes(files::resolve(dir + "/" + message_file));
  // The bytes are in memory by now, so the directory goes before the status is looked at, and both
  // outcomes leave nothing behind.
  files::remove_directory_tree(dir);
  if (file.status != files::read_status::ok) fatal_error(error::not_a_reply_packet, packet);
  // A member of a local is not moved by a plain return, so without the move the whole file would
  // be copied.
  return std::move(file.bytes);
}

// "Response.Kyr" as it lies in the current directory, or its name as it
// will be created.
std::string response_path() { return files::resolve(reply::response_file_name); }

}  // namespace

std::string packet_pattern(std::string_view source) {
  std::string pattern(source.empty() ? std::string_view("*") : source);
  // Only the last component is searched, so a dot in a directory does not count: "mail.d/HOME"
  // becomes "mail.d/HOME.REP", while "HOME.R01" stays as it is.
  if (files::name_part(pattern).find('.') == std::string::npos) pattern += packet_extension;
  return pattern;
}

// Gaps are not filled: with 3 and 12 in use, two replies get 13 and 14.
std::vector<std::uint16_t> next_numbers(const std::vector<std::uint16_t>& in_use, std::size_t count) {
  const std::uint16_t highest = in_use.empty() ? 0 : *std::max_element(in_use.begin(), in_use.end());
  // The first test guards the subtraction, which for a highest number of 120 would be negative and
  // turn into a huge count. With 98 in use one reply still fits and two do not.
  if (highest > highest_reply_number || count > static_cast<std::size_t>(highest_reply_number - highest)) return {};
  std::vector<std::uint16_t> numbers;
  for (std::size_t i = 1; i <= count; ++i) numbers.push_back(static_cast<std::uint16_t>(highest + i));
  return numbers;
}

std::uint16_t reply_text_number(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == 0 || dot == std::string_view::npos || !files::wildcard_match("*.Msg", name)) return 0;
  unsigned n = 0;
  for (const char c : name.substr(0, dot)) {
    // Stopping once n is past 99 keeps it at 999 or less, so a name with any number of digits
    // cannot overflow it.
    if (c < '0' || c > '9' || n > highest_reply_number) return 0;
    n = n * 10 + static_cast<unsigned>(c - '0');
  }
  // "100.Msg" leaves the loop with 100 and is caught only here. Leading zeros are accepted:
  // "07.Msg" is 7.
  return n > highest_reply_number ? 0 : static_cast<std::uint16_t>(n);
}

// Leaves the configuration and the conference table at their defaults. The program directory and
// node set here are what read_configuration and read_conference_table look them up by.
run_settings start_up(int argc, const char* const* argv) {
  const converter_args args = start_converter(argc, argv, converter_kind::other);
  run_settings s;
  s.started_by_reader = args.started_by_reader;
  s.screen_attribute = static_cast<std::uint8_t>(args.screen_attribute);
  s.program_directory = files::directory_part(args.program_path);
  s.packets = packet_pattern(args.source);
  s.node = args.node;
  return s;
}

void paint_screen(const run_settings& s) {
  progress::open_screen(s.started_by_reader, banner);
  // Shows the pattern for now. take_back_replies writes each packet's name into the same row.
  progress::show_field(packet_row, packet_label, s.packets, progress::name_attr);
  progress::show_field(target_row, "Replies written to  :", reply::response_file_name, progress::board_attr);
}

// Must come before number_replies, which would otherwise count records that a killed run added
// without their texts.
void lock_current_directory() { lock_and_recover("", journal_name); }

void read_configuration(run_settings& s) {
  progress::show_status("Reading KYR Configuration file...");
  s.config = config::load_config(s.program_directory);
}

// If the table gives conference 300 area 5, a reply to 300 goes to 5. A reply to conference 5,
// itself not in the table, then has no area, since 5 is taken. An unlisted conference 7 stays 7 as
// long as no other conference has that area.
std::optional<std::uint16_t> area_of_reply(const formats::conference_map& table, std::uint16_t conference) {
  if (const std::optional<std::uint8_t> area = table.area_of(conference)) return *area;
  if (table.maps_area(conference)) return std::nullopt;
  return conference;
}

void read_conference_table(run_settings& s) {
  const formats::conference_map_read table = formats::read_conference_map("", s.node);
  // Only a damaged table stops the run. With any other status the map is used as it was returned.
  if (table.status == formats::conference_map_status::damaged)
    fatal_error(error::cannot_read, formats::conference_map_name(s.node));
  s.conferences = table.map;
}

std::vector<std::string> find_packets(const run_settings& s) {
  // Padded to the 33 characters of the configuration status, so that, written over it, it leaves
  // none of the old text standing. The later status texts are padded alike.
  progress::show_status("Looking for reply packets...     ");
  std::vector<std::string> packets = files::find_files(s.packets);
  if (packets.empty()) fatal_error(error::cannot_open, s.packets);
  return packets;
}

std::vector<taken_reply> take_back_replies(const run_settings& s, const std::vector<std::string>& packets) {
  progress::show_field(count_row, count_label, "", progress::count_attr, progress::count_attr);
  std::vector<taken_reply> all;
  for (const std::string& packet : packets) {
    progress::show_field(packet_row, packet_label, packet, progress::name_attr);
    progress::show_status("Unpacking reply packet...        ");
    const std::string message_file = unpacked_message_file(s, packet);
    progress::show_status("Reading reply messages...        ");
    // The width must be the one the packet was packed at, as it decides which line ends are wraps
    // to be joined again.
    auto replies = take_replies(message_file, board_of(packet), s.config.wrap_width);
    // One bad packet ends the run for all of them. Nothing has been written at this point, so the
    // reply files are as they were.
    if (!replies) fatal_error(error::not_a_reply_packet, packet);
    for (taken_reply& r : *replies) {
      const std::optional<std::uint16_t> area = area_of_reply(s.conferences, r.record.conference);
      if (!area) fatal_error(error::no_areas, formats::conference_map_name(s.node));
      // From here on the field holds the reader's area and no longer the packet's conference,
      // which is what write_reply_files puts in the record.
      r.record.conference = *area;
      all.push_back(std::move(r));
      // The count runs on across packets: packets with 3 and 2 replies count up to 5.
      progress::show_field(count_row, count_label, std::to_string(all.size()), progress::count_attr,
                           progress::count_attr);
    }
  }
  return all;
}

void number_replies(std::vector<taken_reply>& replies) {
  progress::show_status("Numbering the replies...         ");
  std::vector<std::uint16_t> in_use;
  const std::string response = response_path();
  if (files::exists(response)) {
    const files::file_read file = files::read_file_bytes(response);
    if (file.status == files::read_status::cannot_open) fatal_error(error::cannot_open, response, file.error);
    // Records added after a broken one would be read out of step.
    if (file.status != files::read_status::ok || file.bytes.size() % reply::reply_record_size != 0)
      fatal_error(error::cannot_read, response, file.error);
    // Records count even when their text is gone, so a new reply cannot share its number with an
    // old record.
    for (const reply::reply_record& r : reply::parse_responses(file.bytes)) in_use.push_back(r.number);
  }
  // Texts without a record count as well, or a new reply could replace one of them. The pattern
  // also finds names that are no numbers, and those give 0 and are skipped.
  for (const std::string& text : files::find_files(reply_text_pattern)) {
    if (const std::uint16_t n = reply_text_number(files::name_part(text))) in_use.push_back(n);
  }
  const std::vector<std::uint16_t> numbers = next_numbers(in_use, replies.size());
  // next_numbers gives an empty list when the numbers run out. Comparing the sizes lets a run with
  // no replies through, where empty is right.
  if (numbers.size() != replies.size()) {
    const unsigned highest = in_use.empty() ? 0 : *std::max_element(in_use.begin(), in_use.end());
    // With 97 in use and three replies to number, 100.MSG is named. If a record already has 120,
    // it is 121.MSG.
    const unsigned first_past = std::max(highest, static_cast<unsigned>(highest_reply_number)) + 1;
    fatal_error(error::cannot_write, std::to_string(first_past) + message_extension);
  }
  for (std::size_t i = 0; i < replies.size(); ++i) replies[i].record.number = numbers[i];
}

void write_reply_files(const std::vector<taken_reply>& replies) {
  // Without replies no Response.Kyr is created or touched.
  if (replies.empty()) return;
  progress::show_status("Writing KYR Response files...    ");
  files::unit_of_work work(journal_name);
  // The reference stays in use while the loop adds further files to the same unit, so the unit has
  // to keep it valid until the commit.
  files::output_file& response = extend_or_stop(work, reply::response_file_name, files::name_case::package);
  for (const taken_reply& r : replies) {
    response.write(reply::encode_reply_record(r.record));
    // Replaces a file of that name, which is why number_replies must have run before: it gives
    // numbers that no text found there has.
    replace_or_stop(work, reply::reply_text_name(r.record.number), files::name_case::package).write(r.text);
  }
  // Records and texts take effect together only here. An exit before this leaves the journal's
  // work to be undone.
  commit_or_stop(work);
}

void show_closing(const run_settings& s, std::size_t replies) {
  // Room enough: a 64-bit count has at most 20 digits, and with the 32 characters after it and the
  // closing zero that makes 53.
  char text[64];
  std::snprintf(text, sizeof text, "%zu replies taken back for editing.", replies);
  progress::show_closing(s.started_by_reader, s.screen_attribute, text);
}

}  // namespace dov::unpost
