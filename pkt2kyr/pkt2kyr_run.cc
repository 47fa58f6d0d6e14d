/*
 * Takes a conversion from the command line to the closing line in separate steps that share one
 * run_settings. start_up fills in the arguments and the program's directory, and
 * read_configuration needs that directory to add the configuration and user name. The packet list
 * from find_packets feeds both the disk check and convert_packets, whose counts go to
 * show_closing. The locks belong before the conversion, because lock_directories also recovers
 * what the journal of a killed run describes.
 */
#include "pkt2kyr/pkt2kyr_run.h"

#include <cstdio>

#include "common/converter_args.h"
#include "common/fatal_error.h"
#include "common/progress_box.h"
#include "common/run_lock.h"
#include "pkt2kyr/fido_mailbag.h"
#include "platform/ascii_case.h"
#include "platform/files.h"
#include "platform/process.h"

namespace dov::pkt2kyr {
namespace {

constexpr int user_row = 0;
// Longer names are cut to this length and shorter ones are padded.
constexpr std::size_t user_name_length = 25;
// A mailbag entry takes at most this many times the packed message's
// bytes (a short message's head lines, index, summary and node file
// lines outweigh its packed head).
constexpr std::int64_t growth_factor = 5;

constexpr progress::banner_lines banner = {
    " Convert FidoNet Packets to a KYR Mailbag ",
    progress::reader_subtitle,
    {" Pkt2Kyr: part of the Kalvane Conversion System, by the DOV developers ",
     progress::copyright_notice,
     progress::trademark_notice,
     " Type-2 packets of your uplink, netmail and echomail, into one mailbag. "}};

}  // namespace

run_settings start_up(int argc, const char* const* argv) {
  const converter_args args = start_converter(argc, argv, converter_kind::other);
  run_settings s;
  s.started_by_reader = args.started_by_reader;
  s.screen_attribute = static_cast<std::uint8_t>(args.screen_attribute);
  s.node = args.node;
  // Just the value 1 turns appending on; any other number leaves it off, and the read flag below
  // works the same way.
  s.append = args.append == 1;
  s.mark_read = args.read == 1;
  s.message_limit = args.message_limit;
  s.program_directory = files::directory_part(process::own_path());
  s.pattern = args.source.empty() ? default_pattern : args.source;
  return s;
}

void paint_screen(const run_settings& s) { progress::open_screen(s.started_by_reader, banner); }

void lock_directories(const run_settings& s) {
  // The empty path is the current directory, where the mailbag goes. The journal name must be the
  // one convert_packets gives its unit of work, or a killed run's journal would not be found.
  lock_and_recover("", journal_name);
  const std::string packets = files::directory_part(s.pattern);
  if (!packets.empty() && !files::same_entry(packets, "")) lock_directory(packets);
}

void read_configuration(run_settings& s) {
  progress::show_status("Reading KYR Configuration file...");
  fido::loaded_config loaded = fido::load_config(s.program_directory);
  if (const auto fault = fido::config_fault(loaded, {.name = true, .areas = true}))
    fatal_error(*fault, loaded.detail());
  // Taken before the configuration is moved out of loaded.
  s.config_detail = loaded.detail();
  s.config = std::move(loaded.config);
  const fido::fido_config& c = s.config;
  // "Jane Doe" becomes "JANE DOE" and 17 blanks, 25 characters in all; the screen shows the name
  // as configured.
  s.user_name = ascii_upper(c.name).substr(0, user_name_length);
  s.user_name.resize(user_name_length, ' ');
  progress::show_field(user_row, "Converting mail for:", c.name, progress::name_attr);
}

std::vector<std::string> find_packets(const run_settings& s) {
  std::vector<std::string> packets = files::find_files(s.pattern);
  if (packets.empty()) fatal_error(error::cannot_open, s.pattern);
  return packets;
}

void check_disk_space(const run_settings& s, const std::vector<std::string>& packets) {
  progress::show_status("Checking remaining/needed disk space...");
  std::int64_t total = 0;
  // A negative size counts as 0, so it cannot lower the total.
  for (const std::string& p : packets) total += std::max<std::int64_t>(files::file_size(p), 0);
  const std::int64_t free = files::free_space();
  // Packets of 100,000 bytes need 500,000 free. A negative free figure skips the check instead of
  // failing it.
  if (free >= 0 && free < total * growth_factor) {
    const std::string dir = files::directory_part(s.pattern);
    fatal_error(error::no_disk_space, dir.empty() ? files::current_directory() : dir);
  }
}

run_counts convert_packets(run_settings& s, const std::vector<std::string>& packets) {
  progress::show_status("Converting packets to the mailbag...");
  // Declared before the mailbag that is built on it, so it is destroyed after it.
  files::unit_of_work work(journal_name);
  fido_mailbag bag(work, s);
  return ending_on_no_memory([&] {
    bag.open_files();
    bag.read_ahead(packets);
    // A false result ends the loop but not the run: finish still follows and delivers the counts.
    for (const std::string& p : packets)
      if (!bag.convert_packet(p)) break;
    return bag.finish();
  });
}

void show_closing(const run_settings& s, const run_counts& c) {
  // With 32-bit counts the longer form takes at most 63 characters and the terminating zero, which
  // fills this exactly; longer wording needs a larger buffer.
  char text[64];
  if (c.unplaced == 0)
    std::snprintf(text, sizeof text, "%u messages converted (%u to you!).", c.messages, c.to_you);
  else
    std::snprintf(text, sizeof text, "%u messages, %u to you, %u without area", c.messages, c.to_you, c.unplaced);
  progress::show_closing(s.started_by_reader, s.screen_attribute, text);
}

}  // namespace dov::pkt2kyr
