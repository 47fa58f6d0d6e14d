// DOS program services: own path, load in place, child programs.
#pragma once

#include <string>
#include <vector>

namespace dov::process {

// DOS error numbers reported for a failed start.
constexpr int dos_file_not_found = 2;
constexpr int dos_no_memory = 8;

// Argument 0: the absolute path of the running executable.
std::string own_path();

// A DOS program path such as "DIR/Qwk2Kyr.Exe": the executable file in DIR
// named "Qwk2Kyr.Exe" or "Qwk2Kyr", case ignored; "" when there is none.
std::string find_program(const std::string& dos_path);
// A program looked for by DOS name (".Exe" optional) in the current
// directory, then along PATH; "" when there is none.
std::string search_path(const std::string& dos_name);

// Load in place: execve with the same environment, after handing the
// screen over. Returns only on failure, with the DOS error number.
int exec_in_place(const std::string& path, const std::vector<std::string>& args);

// Result of starting a child program.
struct child_result {
  bool started = false;
  int dos_error = 0;       // when not started: 2 not found, 8 no memory...
  int completion = 0;      // when started: exit status in the low byte, kind
                           // of ending in the high byte (0 normal, 1 SIGINT,
                           // 2 other signal)
  bool tail_too_long = false;
};

// Runs a child program by DOS name (current directory, then PATH, ".Exe"
// optional, case ignored) with a command tail split at blanks, waits for
// it and gives its completion code. A tail longer than 127 characters is
// refused. When no program of that name exists, the usual Unix program for
// the archiver is used with the same switches (PKZip: zip, PKUnZip:
// unzip -C, Arj: arj, LHA: lha, Zoo: zoo). The screen is handed over and
// taken back around the run.
child_result run_child(const std::string& dos_name, const std::string& tail);

// The command interpreter: "DEL pattern" with an optional "> file".
// Deletes the matching ordinary files of the pattern's directory, writes
// its messages ("File not found" when none matched) into the redirect file
// and gives 0. A line longer than 123 characters or any other command
// gives a nonzero status.
int run_command_line(const std::string& line);

// Runs the user's interactive shell (COMSPEC, else SHELL, else /bin/sh),
// or `command` through that shell's -c when not empty. 0 on success.
int run_shell(const std::string& command);

}  // namespace dov::process
