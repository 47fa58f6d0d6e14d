/*
 * Carries out the stages of one conversion, which share their data through run_settings and
 * otherwise hold no state between calls. start_up() fills the settings, convert_source() plays the
 * source onto an ansi_page and returns the finished text in memory, and write_output() puts that
 * text on disk as one unit of work. The source is thus read to its end before the output is
 * touched. Failures go to fatal_error(), and the code after those calls relies on it not
 * returning.
 */
#include "esc2txt/esc2txt_run.h"

#include <cerrno>
#include <cstdio>

#include "common/checked_output.h"
#include "common/converter_args.h"
#include "common/fatal_error.h"
#include "common/progress_box.h"
#include "common/run_lock.h"
#include "formats/ansi_page.h"
#include "platform/ascii_case.h"
#include "platform/files.h"

namespace dov::esc2txt {
namespace {

constexpr const char* no_source_detail = "(no source specified)";
// What a killed run must have undone.
constexpr const char* journal_name = ".ESC2TXT.JNL";

constexpr int source_row = 0;
constexpr int output_row = 1;
constexpr int count_row = 4;
// The longest closing line show_closing() uses with the output's name in it.
constexpr std::size_t box_width = 49;

constexpr progress::banner_lines banner = {
    " Convert an ANSI screen file to its plain ASCII text ",
    progress::reader_subtitle,
    {" Esc2Txt: part of the Kalvane Conversion System, by the DOV developers ",
     progress::copyright_notice,
     progress::trademark_notice,
     " Cursor moves are played as a terminal would; colours are dropped. "}};

// The output's name as it lies on disk, or as it will be created.
std::string output_on_disk(const run_settings& s) {
  return files::exists(s.output) ? files::resolve(s.output)
                                 : files::creation_path(s.output, files::name_case::package, false);
}

}  // namespace

// Only the last dot of the last path component counts: "old.txt.bak" splits into "old.txt" and
// "bak" and gives "old.txt.TXT". Without a dot, rfind() gives npos and the base is the whole name.
std::string output_name(std::string_view source) {
  const std::string name = files::name_part(source);
  const std::size_t dot = name.rfind('.');
  const std::string_view base = std::string_view(name).substr(0, dot);
  const std::string_view ext = dot == std::string::npos ? std::string_view() : std::string_view(name).substr(dot + 1);
  return std::string(base) + (equal_ignoring_case(ext, "TXT") ? ".ASC" : ".TXT");
}

run_settings start_up(int argc, const char* const* argv) {
  const converter_args args = start_converter(argc, argv, converter_kind::other);
  run_settings s;
  s.started_by_reader = args.started_by_reader;
  s.screen_attribute = static_cast<std::uint8_t>(args.screen_attribute);
  if (args.source.empty()) fatal_error(error::cannot_open, no_source_detail);
  s.source = args.source;
  s.output = output_name(s.source);
  // Any value but 1 means the output is replaced.
  s.append = args.append == 1;
  return s;
}

void paint_screen(const run_settings& s) {
  progress::open_screen(s.started_by_reader, banner);
  progress::show_field(source_row, "ANSI file           :", s.source, progress::name_attr);
  progress::show_field(output_row, "Plain text file     :", output_on_disk(s), progress::name_attr);
}

std::string convert_source(const run_settings& s, unsigned& lines) {
  progress::show_status("Converting ANSI file...        ");
  const std::string path = files::resolve(s.source);
  // Only a file: a device or pipe would never end.
  std::FILE* in = files::is_ordinary_file(path) ? files::open_read(path) : nullptr;
  if (!in) fatal_error(error::cannot_open, s.source, errno);
  ansi_page page;
  // play_file() tells only that reading failed, so the cause is taken from errno: zeroed first to
  // shed an older error, and saved before fclose() can change it.
  errno = 0;
  const bool read = play_file(page, in);
  const int err = errno;
  std::fclose(in);
  if (!read) fatal_error(error::cannot_read, s.source, err);
  std::string text;
  page.append_text(text);
  // last_row() counts from 0, so a last row of 11 means 12 rows and the empty line, 13 in all; a
  // blank page gives 2.
  lines = static_cast<unsigned>(page.last_row()) + 2;  // the rows and the closing empty line
  char count[16];
  std::snprintf(count, sizeof count, "%u", lines);
  progress::show_field(count_row, "Lines of text       :", count, progress::count_attr, progress::count_attr);
  return text;
}

// The journal name must be the one write_output() uses, or the leavings of a killed run would not
// be found.
void lock_current_directory() { lock_and_recover("", journal_name); }

void write_output(const run_settings& s, const std::string& text) {
  progress::show_status("Writing plain text file...     ");
  files::unit_of_work work(journal_name);
  // Extended in place (cut back if the run fails) or replaced whole.
  files::output_file& out = s.append ? extend_or_stop(work, s.output, files::name_case::package)
                                     : replace_or_stop(work, s.output, files::name_case::package);
  out.write(text);
  commit_or_stop(work);
}

void show_closing(const run_settings& s, unsigned lines) {
  const std::string output = output_on_disk(s);
  char text[160];
  std::snprintf(text, sizeof text, "%u lines written to %s.", lines, output.c_str());
  // A name too long for the buffer is cut by snprintf() to 159 characters in all, which is still
  // over the limit, so a cut name is not shown. With "13 lines", names of up to 28 characters fit.
  if (std::string_view(text).size() > box_width) std::snprintf(text, sizeof text, "%u lines written.", lines);
  progress::show_closing(s.started_by_reader, s.screen_attribute, text);
}

}  // namespace dov::esc2txt
