/*
 * Carries out the run in steps that hand a run_settings on, each filling in what later ones need.
 * A step that cannot go on calls fatal_error, and the code after each check relies on that not
 * returning. The user file's name and the mailbag's uplink are defaults which the configuration
 * may replace, so read_configuration has to come after both. The reply records are then joined
 * with the node file's areas and addresses, and write_packet puts the packet in place and deletes
 * the replies in one unit of work.
 */
#include "kyr2pkt/kyr2pkt_run.h"

#include <array>
#include <cstdio>
#include <set>

#include "common/checked_output.h"
#include "common/converter_args.h"
#include "common/fatal_error.h"
#include "platform/little_endian.h"
#include "common/progress_box.h"
#include "common/run_lock.h"
#include "common/version.h"
#include "formats/fido_node_file.h"
#include "formats/kyr_config.h"
#include "formats/mailbag_format.h"
#include "formats/reply_record.h"
#include "formats/user_record.h"
#include "platform/clock.h"
#include "platform/dos_text.h"
#include "platform/file_bytes.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/unit_of_work.h"

namespace dov::kyr2pkt {
namespace {

constexpr int user_row = 0, uplink_row = 1, packet_row = 2, count_row = 4;
constexpr std::size_t max_replies = 255;  // a packet's MSGID serials leave room for 256
// Packet numbers lie 256 apart and the MSGID serials count up from them. With at most 255 replies
// the serials run from n to n + 254 and stay below the next packet's number.
constexpr std::uint32_t packet_step = 256;
constexpr const char* reply_text_wildcard = "??.Msg";

constexpr progress::banner_lines banner = {
    " Convert KYR Replies to a FidoNet Packet ",
    progress::reader_subtitle,
    {" Kyr2Pkt: part of the Kalvane Conversion System, by the DOV developers ",
     progress::copyright_notice,
     progress::trademark_notice,
     " Echomail and netmail replies, in one type-2 packet to your uplink. "}};

std::string node_file(const run_settings& s, const char* pattern) {
  return s.mail_directory + mailbag::node_name(pattern, s.node);
}

std::string tear_line() { return std::string(fido::tear_line) + " DOV " + std::string(version_text); }

}  // namespace

// Of the source argument only the directory is kept; the mailbag's own name is built again from
// the node in read_mailbag_header.
run_settings start_up(int argc, const char* const* argv) {
  const converter_args args = start_converter(argc, argv, converter_kind::kyr2rep);
  run_settings s;
  s.started_by_reader = args.started_by_reader;
  s.screen_attribute = static_cast<std::uint8_t>(args.screen_attribute);
  s.node = args.node;
  s.program_directory = files::directory_part(process::own_path());
  s.mail_directory = files::directory_part(args.source);
  return s;
}

void lock_directories(const run_settings& s) {
  // Recovery comes before any reading, so that the remains of a killed run are gone first. The
  // journal is the one write_packet opens, looked for in the current directory.
  lock_and_recover("", journal_name);
  // An empty path means the current directory, locked just above; the comparison keeps one
  // directory under two names from being locked twice.
  if (!s.mail_directory.empty() && !files::same_entry(s.mail_directory, "")) lock_directory(s.mail_directory);
}

void paint_screen(const run_settings& s) { progress::open_screen(s.started_by_reader, banner); }

void check_disk_space(const run_settings& s) {
  progress::show_status("Checking remaining/needed disk space...");
  const std::string pattern = s.mail_directory + reply_text_wildcard;
  const std::vector<std::string> texts = files::find_files(pattern);
  if (texts.empty()) fatal_error(error::cannot_open, pattern);
  std::int64_t total = 0;
  // A size below zero, from a file that could not be measured, must not lower the sum.
  for (const std::string& t : texts) total += std::max<std::int64_t>(files::file_size(t), 0);
  const std::int64_t free = files::free_space();
  // A negative amount of free space means it is not known, and the check is passed over. Otherwise
  // texts of 40000 bytes ask for 50000.
  if (free >= 0 && free < total * 5 / 4)
    fatal_error(error::no_disk_space, s.mail_directory.empty() ? files::current_directory() : s.mail_directory);
}

void read_user_file(run_settings& s) {
  // The blanks at the end cover the longer status text shown before.
  progress::show_status("Reading KYR User file...               ");
  const std::string path = node_file(s, "User%c.Kyr");
  const files::file_read file = files::read_file_bytes(path, user_record::size);
  if (file.status == files::read_status::cannot_open) fatal_error(error::cannot_open, path, file.error);
  // A failed read and a record that does not parse both leave this empty and end in the same
  // error.
  const auto user = file.status == files::read_status::ok ? parse_user_record(file.bytes) : std::nullopt;
  if (!user) fatal_error(error::cannot_read, path, file.error);
  s.user_file_name = std::string(dos::trim_white(user->name));
}

void read_mailbag_header(run_settings& s) {
  progress::show_status("Reading KYR Mailbag...  ");
  const std::string path = node_file(s, mailbag::mailbag_pattern);
  // Enough for three lines of the longest length read, each with its CR LF; the rest of the
  // mailbag is not needed.
  const files::file_read file = files::read_file_bytes(path, 3 * (mailbag::header_read_limit + 2));
  if (file.status == files::read_status::cannot_open) fatal_error(error::cannot_open, path, file.error);
  if (file.status != files::read_status::ok) fatal_error(error::cannot_read, path, file.error);
  const std::string text = dos::dos_text(file.bytes);
  dos::piece_reader lines(text);
  std::optional<std::string_view> third;
  // Keeps the last line asked for. A file with too few lines leaves it empty, and the tag check
  // below then refuses the mailbag.
  for (std::size_t i = 0; i < mailbag::header_board_line; ++i) third = lines.next(mailbag::header_read_limit);
  std::string_view line = third ? *third : std::string_view();
  // A line no longer than the prefix counts as empty, which keeps substr within its range.
  line = dos::trim_white(line.size() > mailbag::header_prefix_length ? line.substr(mailbag::header_prefix_length) : "");
  if (!line.starts_with(mailbag::fido_header_tag)) {
    std::string detail = path;
    if (line.starts_with(mailbag::header_tag)) {
      // A QWK mailbag is answered with a QWK reply packet.
      detail = detail_with_hint(path, mailbag::node_name(mailbag::mailbag_pattern, s.node), " (QWK: use Kyr2Rep)");
    }
    fatal_error(error::no_node_line, detail);
  }
  // "PKT2KYR * <board id> * <uplink>   ="
  const std::size_t second_star = line.find('*', line.find('*') + 1);
  std::string_view field = second_star == std::string_view::npos ? "" : line.substr(second_star + 1);
  field = dos::trim_white(field.substr(0, field.find('=')));
  const auto uplink = fido::parse_address(field);
  if (!uplink) fatal_error(error::no_node_line, path);
  s.from.uplink = *uplink;
}

void read_configuration(run_settings& s) {
  progress::show_status("Reading KYR Configuration file...");
  fido::loaded_config loaded = fido::load_config(s.program_directory);
  // Checked before the configuration is moved out of `loaded`, whose detail() the message needs.
  if (const auto fault = fido::config_fault(loaded, {})) fatal_error(*fault, loaded.detail());
  s.config = std::move(loaded.config);
  const fido::fido_config& c = s.config;
  // config_fault has stopped a run without a proper Address line, so there is a value to take.
  s.from.own = *c.own;
  // Replaces the uplink read_mailbag_header found; without a Boss line that one stays.
  if (c.boss) s.from.uplink = *c.boss;
  s.from.name = c.name.empty() ? s.user_file_name : c.name;
  const std::optional<std::string> origin_file = files::read_whole_file(s.mail_directory + reply::origin_file_name);
  s.from.origin = origin_file ? reply::origin_text(origin_file) : c.origin.value_or(reply::default_origin);
  s.bundle_path = config::load_config(s.program_directory).bundle_path;
  // The current and the mail directory are locked since lock_directories; only a third one needs
  // its own lock. It can be taken no earlier, as the path is known only now.
  if (!s.bundle_path.empty() && !files::same_entry(s.bundle_path, "") &&
      !files::same_entry(s.bundle_path, s.mail_directory))
    lock_directory(s.bundle_path);

  // Shown only here because name and uplink can still change up to this point.
  progress::show_field(user_row, "Packing replies for:", s.from.name, progress::name_attr);
  progress::show_field(uplink_row, "Send packet to     :", fido::address_text(s.from.uplink), progress::board_attr);
}

// The caller must keep the returned vector in place, since match_replies stores pointers to its
// elements.
std::vector<reply::reply_record> read_reply_headers(const run_settings& s) {
  progress::show_status("Reading Message Headers... ");
  const std::string path = s.mail_directory + reply::response_file_name;
  const files::file_read file = files::read_file_bytes(path);
  if (file.status == files::read_status::cannot_open) fatal_error(error::cannot_open, path, file.error);
  std::vector<reply::reply_record> records = reply::parse_responses(file.bytes);
  // A read that broke off is refused even if some records parsed. More than max_replies would let
  // the serials run into those of another packet number.
  if (file.status != files::read_status::ok || records.empty() || records.size() > max_replies)
    fatal_error(error::cannot_read, path, file.error);
  return records;
}

// Goes through the node file once, keeping the tag of each area and the lines of messages some
// reply refers to, then builds one reply_message per record in the records' order. Each points
// into `records`, which must therefore outlive the result.
std::vector<reply_message> match_replies(const run_settings& s, const std::vector<reply::reply_record>& records) {
  progress::show_status("Reading FidoNet addresses...    ");
  const std::string path = node_file(s, fido::node_file_pattern);
  const files::file_read file = files::read_file_bytes(path);
  if (file.status == files::read_status::cannot_open) fatal_error(error::cannot_open, path, file.error);
  if (file.status != files::read_status::ok) fatal_error(error::cannot_read, path, file.error);
  // The numbers of the messages answered, so that the rest of a long node file is not kept. A
  // reference of 0 answers nothing; as 0 never gets in here, such a reply finds no line below and
  // goes out without an answered address or MSGID.
  std::set<unsigned> wanted;
  for (const auto& r : records)
    if (r.reference != 0) wanted.insert(r.reference);
  // Indexed by conference number; an empty tag means the area was not listed.
  std::array<std::string, 256> tags;
  std::vector<std::pair<unsigned, answered>> found;
  std::string_view rest = file.bytes;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const fido::node_line line = fido::parse_node_line(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.what == fido::node_line::kind::area) {
      tags[line.number] = line.tag;
    } else if (line.what == fido::node_line::kind::message && wanted.contains(line.number)) {
      found.push_back({line.number, {line.sender, line.msgid}});
    }
  }
  std::vector<reply_message> out;
  for (const auto& r : records) {
    reply_message m;
    m.record = &r;
    // Conference 0 is netmail and keeps its tag empty, which is what packed_message goes by. For
    // any other one a missing tag stops the run, because the reply would otherwise go out as
    // netmail.
    if (r.conference != 0) {
      if (r.conference >= tags.size() || tags[r.conference].empty()) fatal_error(error::no_areas, path);
      m.area_tag = tags[r.conference];
    }
    // The last line of a number counts: an appended run may have
    // numbered anew.
    for (const auto& [number, a] : found)
      if (number == r.reference) m.to = a;
    out.push_back(std::move(m));
  }
  return out;
}

packet_result write_packet(const run_settings& s, std::vector<reply_message>& replies) {
  progress::show_status("Packing your replies...        ");
  const clock::date_time now = clock::now();
  // The shift drops the top 8 bits of the seconds and leaves the low byte free for the serials:
  // 0x12345678 gives 0x34567800, and if that name is taken 0x34567900 is tried. The same numbers
  // come round after 2^24 seconds, about 194 days, so the check for existing files is needed.
  const auto number = free_packet_number(static_cast<std::uint32_t>(now.epoch_seconds) << 8, packet_step,
                                         [&](const std::string& name) { return files::exists(s.bundle_path + name); });
  if (!number) fatal_error(error::cannot_write, s.bundle_path + packet_name(0));
  packet_result result;
  result.name = s.bundle_path + packet_name(*number);
  progress::show_field(packet_row, "Packet             :", result.name, progress::board_attr);

  // Up to the commit at the end the reply files stay as they are, so a run that stops on the way
  // can be repeated.
  files::unit_of_work work(journal_name);
  files::output_file& packet = replace_or_stop(work, result.name, files::name_case::package);
  fido::packet_header h;
  h.orig = s.from.own;
  h.dest = s.from.uplink;
  h.year = static_cast<std::uint16_t>(now.year);
  // The packet header counts months from 0, so March is 2.
  h.month = static_cast<std::uint16_t>(now.month - 1);
  h.day = static_cast<std::uint16_t>(now.day);
  h.hour = static_cast<std::uint16_t>(now.hour);
  h.minute = static_cast<std::uint16_t>(now.minute);
  h.second = static_cast<std::uint16_t>(now.second);
  packet.write(fido::encode_packet_header(h));

  const std::string tear = tear_line();
  // The first MSGID serial is the packet's own number.
  std::uint32_t serial = *number;
  for (reply_message& m : replies) {
    const std::string text_path = s.mail_directory + reply::reply_text_name(m.record->number);
    const files::file_read text = files::read_file_bytes(text_path);
    // A reply whose text is gone is left out, as Kyr2Rep leaves it out.
    if (text.status == files::read_status::cannot_open) continue;
    if (text.status != files::read_status::ok) fatal_error(error::cannot_read, text_path, text.error);
    // Counted only once the text has been read, so a reply left out takes no serial.
    m.serial = serial++;
    packet.write(packed_message(m, s.from, text.bytes, tear));
    // Asked after each message, so a full disk stops the run at once and not after all the texts.
    stop_if_failed(packet);
    // The text was found whatever the case of its name; deleting takes the name it really has on
    // disk. Only replies that went into the packet are put down here.
    work.delete_when_committed(files::resolve(text_path));
    ++result.replies;
    progress::show_field(count_row, "Working on message :", std::to_string(m.record->number), progress::count_attr,
                         progress::count_attr);
  }
  // Must stand before the commit: otherwise an empty packet would be put in place and Response.Kyr
  // deleted with nothing sent.
  if (result.replies == 0) fatal_error(error::cannot_open, s.mail_directory + reply_text_wildcard);
  packet.write(fido::packet_end);
  work.delete_when_committed(files::resolve(s.mail_directory + reply::response_file_name));
  commit_or_stop(work);
  // Only after the commit does the packet lie under its final name, so its real spelling can be
  // looked up no earlier.
  result.name = files::resolve(result.name);
  return result;
}

void show_closing(const run_settings& s, const packet_result& r) {
  char text[64];
  // The name without its directory keeps the text short: 255 replies and a 12-character packet
  // name make 37 characters, well within the 64 bytes.
  std::snprintf(text, sizeof text, "%u replies packed into %s.", r.replies, files::name_part(r.name).c_str());
  progress::show_closing(s.started_by_reader, s.screen_attribute, text);
}

}  // namespace dov::kyr2pkt
