// Qwk2Kyr: a QWK packet, unpacked or as the board packed it, becomes a Kyr mailbag.
//
// One straight run: start-up, the packet read and converted in a set
// order, the closing screen. Every failure ends the run in fatal_error.
#include "common/converter_args.h"
#include "common/fatal_error.h"
#include "common/program_info.h"
#include "common/window.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/unit_of_work.h"
#include "qwk2kyr/conference_areas.h"
#include "qwk2kyr/config_reader.h"
#include "qwk2kyr/control_files.h"
#include "qwk2kyr/disk_check.h"
#include "qwk2kyr/mailbag_writer.h"
#include "qwk2kyr/packed_packet.h"
#include "qwk2kyr/packet_reader.h"
#include "qwk2kyr/progress_screen.h"
#include "qwk2kyr/run_settings.h"
#include "qwk2kyr/startup.h"
#include "qwk2kyr/usage.h"

int main(int argc, char** argv) {
  dov::answer_help_or_version(argc, argv, {"qwk2kyr", dov::qwk::usage_text});
  using namespace dov::qwk;  // the steps of this program
  dov::screen::init();
  dov::win::hide_cursor();
  // Memory that cannot be had anywhere in the run ends it with code 4.
  dov::ending_on_no_memory([&] {
    const dov::converter_args args = dov::read_converter_args(argc, argv, dov::converter_kind::qwk2kyr);
    run_settings settings = make_run_settings(args, dov::process::own_path());
    take_mailbag_directory();
    unpack_packed_source(settings);
    open_progress_screen(settings);
    show_status("Checking remaining/needed disk space...");
    check_disk_space(settings);
    show_field_labels();
    show_status("Reading KYR Configuration file...      ");
    const config_values config = read_configuration(settings);
    show_status("Reading QWK Control file...      ");
    control_data control = read_control_file(settings);
    place_conferences(settings, control);
    dov::files::unit_of_work work(journal_name);
    write_control_files(work, settings.node, config, control);
    mailbag_writer mailbag(work, settings, config, control);
    mailbag.open_files();
    mailbag.convert_bulletins();
    mailbag.convert_messages();
    const mailbag_counts counts = mailbag.finish();
    show_closing_screen(settings.started_by_reader, settings.screen_attribute, counts.messages, counts.to_you,
                        control.without_area);
  });
  return 0;
}
