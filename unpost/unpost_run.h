// UnPost's run: reply packets turned back into the reader's reply files,
// "Response.Kyr" records and "%u.Msg" texts, so the user can take back,
// edit and send again what was packed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/conference_map.h"
#include "formats/kyr_config.h"
#include "unpost/reply_unpacker.h"

namespace dov::unpost {

// The reader names its reply texts through "??.Msg": numbers 1 to 99.
constexpr std::uint16_t highest_reply_number = 99;

struct run_settings {
  bool started_by_reader = false;
  std::uint8_t screen_attribute = 0x07;
  std::string program_directory;  // "" or ends with '/'
  std::string packets;            // the pattern of the packets: ".REP" added to a name without extension
  char node = '1';                // the mailbag whose conference table maps the replies back
  config::kyr_config config;
  formats::conference_map conferences;
};

// The reader's area for a reply to `conference`: the area the mailbag's
// table gives it, else the number itself, unless the table gives that
// area to another conference (nullopt: the reply would go there).
std::optional<std::uint16_t> area_of_reply(const formats::conference_map& table, std::uint16_t conference);

// The packets' pattern for a source: a last component without an extension
// gets ".REP"; an empty source is "*", every packet.
std::string packet_pattern(std::string_view source);

// The numbers for `count` new replies: on from the highest number in use
// (`in_use`), which may be 0. Empty when they would pass 99.
std::vector<std::uint16_t> next_numbers(const std::vector<std::uint16_t>& in_use, std::size_t count);

// The number a reply text's name stands for ("12.MSG" is 12), or 0 when
// the name is no decimal number and ".Msg".
std::uint16_t reply_text_number(std::string_view name);

// Initialises the screen and reads the argument vector (error 21 without
// one outside the reader). In reader mode every packet is taken ("*").
run_settings start_up(int argc, const char* const* argv);

// Title row, banner and the progress box.
void paint_screen(const run_settings& s);

// One run at a time in the current directory, where the reply files are
// written: error 23 with its name when another holds it. What a killed run
// left half done (records without their texts) is undone.
void lock_current_directory();

// "Config.Kyr" (current directory, else the program's): the archiver and
// the wrap width the replies were packed with.
void read_configuration(run_settings& s);

// The conference table of the node's mailbag in the current directory
// (Confs%c.Kyr), when there is one: error 2 with its name when it is
// damaged.
void read_conference_table(run_settings& s);

// The ordinary files the pattern names, in name order: error 1 with the
// pattern when there is none.
std::vector<std::string> find_packets(const run_settings& s);

// Every reply of every packet, in order. Each packet is unpacked with the
// configured unpack program into a private directory (removed again at
// every way out); error 20 when the archiver cannot be found or started,
// error 24 with the packet's name when the archiver fails on it or it
// holds no message file "<name>.MSG" of whole 128-byte blocks beginning
// with the board's block 0; error 9 with the table's name when a reply's
// conference has no area (area_of_reply). Each record's conference field
// holds the reader's area.
std::vector<taken_reply> take_back_replies(const run_settings& s, const std::vector<std::string>& packets);

// Gives each reply its number, after the highest one in use in
// "Response.Kyr" and among the reply texts of the current directory.
// Error 1 when "Response.Kyr" is there but no ordinary file, 2 when it
// cannot be read or is no whole number of records; error 3 with the name of
// the first reply text past 99 when the numbers would run past it.
void number_replies(std::vector<taken_reply>& replies);

// The records added to "Response.Kyr" and the texts written, all or none:
// error 1 or 3 with the name of the file that fails, everything undone.
void write_reply_files(const std::vector<taken_reply>& replies);

// The closing box: "%u replies taken back for editing."
void show_closing(const run_settings& s, std::size_t replies);

}  // namespace dov::unpost
