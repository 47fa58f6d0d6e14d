#include "reflag/reflag_run.h"

#include <cstdio>

#include "common/checked_output.h"
#include "common/converter_args.h"
#include "common/fatal_error.h"
#include "common/progress_box.h"
#include "common/run_lock.h"
#include "formats/mailbag_format.h"
#include "platform/file_bytes.h"
#include "platform/files.h"
#include "reflag/index_flags.h"

namespace dov::reflag {
namespace {

// Beside the index: what a killed run must have undone.
constexpr const char* journal_name = ".REFLAG.JNL";

std::string journal_path(const run_settings& s) { return files::directory_part(s.index_path) + journal_name; }

constexpr int index_row = 0;
constexpr int mark_row = 1;
constexpr int count_row = 4;

constexpr progress::banner_lines banner = {
    " Mark a KYR Mailbag's messages read or unread ",
    progress::reader_subtitle,
    {" ReFlag: part of the Kalvane Conversion System, by the DOV developers ",
     progress::copyright_notice,
     progress::trademark_notice,
     " Only the read mark of each message changes; nothing else is touched. "}};

const char* mark_word(const run_settings& s) { return s.read ? "read" : "unread"; }

}  // namespace

run_settings start_up(int argc, const char* const* argv) {
  const converter_args args = start_converter(argc, argv, converter_kind::other);
  run_settings s;
  s.started_by_reader = args.started_by_reader;
  s.screen_attribute = static_cast<std::uint8_t>(args.screen_attribute);
  s.index_path = args.source.empty() ? mailbag::node_name(mailbag::index_pattern, args.node) : args.source;
  s.read = args.read == 1;
  return s;
}

void paint_screen(const run_settings& s) {
  progress::open_screen(s.started_by_reader, banner);
  progress::show_field(index_row, "Mailbag index       :", s.index_path, progress::name_attr);
  progress::show_field(mark_row, "Messages marked     :", mark_word(s), progress::board_attr);
}

void lock_index_directory(const run_settings& s) {
  lock_and_recover(files::directory_part(s.index_path), journal_path(s));
}

std::string read_index(const run_settings& s) {
  progress::show_status("Reading mailbag index...       ");
  files::file_read file = files::read_file_bytes(files::resolve(s.index_path));
  if (file.status == files::read_status::cannot_open) fatal_error(error::cannot_open, s.index_path, file.error);
  if (file.status != files::read_status::ok) fatal_error(error::cannot_read, s.index_path, file.error);
  return std::move(file.bytes);
}

std::size_t mark_messages(const run_settings& s, std::string& index) {
  progress::show_status(s.read ? "Marking messages read...       " : "Marking messages unread...     ");
  const auto changed = set_read_bits(index, s.read);
  if (!changed) fatal_error(error::cannot_read, s.index_path);
  char count[32];
  std::snprintf(count, sizeof count, "%zu", index.size() / mailbag::index_record_layout::size);
  progress::show_field(count_row, "Messages in index   :", count, progress::count_attr, progress::count_attr);
  return *changed;
}

void write_index(const run_settings& s, const std::string& index, std::size_t changed) {
  if (changed == 0) return;
  progress::show_status("Writing mailbag index...       ");
  files::unit_of_work work(journal_path(s));
  replace_or_stop(work, s.index_path, files::name_case::package).write(index);
  commit_or_stop(work);
}

void show_closing(const run_settings& s, std::size_t changed) {
  char text[64];
  std::snprintf(text, sizeof text, "%zu messages marked %s.", changed, mark_word(s));
  progress::show_closing(s.started_by_reader, s.screen_attribute, text);
}

}  // namespace dov::reflag
