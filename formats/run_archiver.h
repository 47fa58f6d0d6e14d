// Running an external archiver as a child program, and how its failures
// are told.
#pragma once

#include <string>
#include <string_view>

#include "platform/process.h"

namespace dov::archiver {

// The detail of error 20 for a child that failed, or "" when it ran and
// ended with completion code 0. `program` is the DOS name without ".Exe".
std::string child_failure_text(std::string_view program, const process::child_result& result);

// True when a child started by this DOS name would find a program: the
// name itself on PATH, or the usual Unix program for that archiver.
bool archiver_available(const std::string& program);

// The name a file is handed to another program by: as it lies on disk when
// it exists (found without regard to case), otherwise with its last
// component in upper case, as the package creates its own files.
std::string name_on_disk(const std::string& path);

// Opens the archiver window, runs `program` in `directory` ("" the
// current one) with the tail " <switches> <packet> <message file>" and
// waits; error 20 with the matching text when it cannot be started or ends
// with a code other than 0; closes the window. The switches are split at
// blanks; the two names are one argument each, whatever they hold.
void run_archiver(const std::string& program, const std::string& switches, const std::string& packet,
                  const std::string& message_file, std::uint8_t screen_attribute,
                  const std::string& directory = {});

}  // namespace dov::archiver
