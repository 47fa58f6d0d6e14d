// ReFlag's run: every message of a mailbag index marked read, or every
// one unread, as the read flag of the argument vector says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dov::reflag {

struct run_settings {
  bool started_by_reader = false;
  std::uint8_t screen_attribute = 0x07;
  std::string index_path;  // the source: "Mail%cIdx.Kyr" of the chosen node
  bool read = false;       // read flag 1: mark read; otherwise unread
};

// Initialises the screen and reads the argument vector (error 21 without
// one outside the reader). In reader mode the index is node 1's and the
// messages are marked unread.
run_settings start_up(int argc, const char* const* argv);

// Title row, banner and the progress box with the index's name and what
// it is marked.
void paint_screen(const run_settings& s);

// One run at a time in the index's directory: error 23 with its name when
// another holds it. What a killed run left half done is undone.
void lock_index_directory(const run_settings& s);

// The index's bytes: error 1 with its name when it is no file that opens,
// error 2 when it cannot be read.
std::string read_index(const run_settings& s);

// Sets or clears the read bit of every record and shows the count: error 2
// with the index's name when its length is no whole number of records.
// The number of records whose mark changed.
std::size_t mark_messages(const run_settings& s, std::string& index);

// Puts the new index in place whole (written aside, then renamed over the
// old one), when anything changed: error 3 with its name when it cannot.
void write_index(const run_settings& s, const std::string& index, std::size_t changed);

// The closing box: "%u messages marked read." (or unread).
void show_closing(const run_settings& s, std::size_t changed);

}  // namespace dov::reflag
