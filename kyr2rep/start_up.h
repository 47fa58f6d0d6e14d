// Kyr2Rep's start-up: mode and directories, the disk-space check, the user
// file, the mailbag header and the configuration. Each step stops the run
// through fatal_error when it cannot go on, before anything is written.
#pragma once

#include <cstdint>

#include "kyr2rep/run_settings.h"

namespace dov::kyr2rep {

// The window kit, the mode (seven arguments: front end; otherwise reader
// mode when "$$Active.Kyr" is here, else error 21) and the directories.
run_settings start_up(int argc, const char* const* argv);

// One run at a time: the directory lock on the current directory and on
// the mail directory (once when they are one), before any file is
// touched; error 23 with the directory's name when another run holds
// either. Then what a killed run left half done in the message file is
// undone (its journal); error 3 with the journal's name when it cannot be.
void lock_directories(const run_settings& s);

// Needed = 5/4 of the reply texts' total size, in 64 bits; error 1 with
// the pattern when there is no reply text, 25 with the mail directory
// when the current directory's file system has less free space.
void check_disk_space(const run_settings& s);
// Whether `free_bytes` (negative: unknown) covers reply texts of
// `total_bytes`.
bool enough_space(std::int64_t total_bytes, std::int64_t free_bytes);

void read_user_file(run_settings& s);
void read_mailbag_header(run_settings& s);
void read_configuration(run_settings& s);

}  // namespace dov::kyr2rep
