// Esc2Txt's run: an ANSI screen file played onto a page of 50 rows by 80
// columns and written out as plain text, as the welcome and news screens
// are written into a mailbag's summary.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dov::esc2txt {

// The output's name for a source path: its last component with the
// extension replaced by ".TXT", or by ".ASC" when it is ".TXT" already
// (letter case ignored); a name without an extension gets one.
std::string output_name(std::string_view source);

struct run_settings {
  bool started_by_reader = false;
  std::uint8_t screen_attribute = 0x07;
  std::string source;  // the ANSI file
  std::string output;  // in the current directory
  bool append = false; // append flag 1: add to an existing output
};

// Initialises the screen and reads the argument vector (error 21 without
// one outside the reader); error 1 "(no source specified)" when the source
// is empty, as it always is in reader mode.
run_settings start_up(int argc, const char* const* argv);

// Title row, banner and the progress box with both file names.
void paint_screen(const run_settings& s);

// The source's plain text: error 1 with its name when it is no file that
// opens, error 2 when it cannot be read. The text's line count goes to
// `lines`.
std::string convert_source(const run_settings& s, unsigned& lines);

// One run at a time in the current directory, where the output is
// written: error 23 with its name when another holds it. What a killed run
// left half done is undone.
void lock_current_directory();

// Writes the output whole or not at all: the text alone, or in append mode
// added to the end of an existing output. Error 1 with the output's name
// when an existing output is no ordinary file (in append mode) or a new one
// cannot be made, 3 when it cannot be written.
void write_output(const run_settings& s, const std::string& text);

// The closing box: "%u lines written to <output>." when it fits the box,
// else "%u lines written."
void show_closing(const run_settings& s, unsigned lines);

}  // namespace dov::esc2txt
