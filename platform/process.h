// DOS program services: own path, load in place, child programs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dov::process {

// Error numbers reported for a failed start, as the DOS C library numbers
// them.
constexpr int dos_file_not_found = 2;
constexpr int dos_access_denied = 5;
constexpr int dos_no_memory = 8;
constexpr int dos_invalid_argument = 19;  // any other failure
constexpr int dos_arg_list_too_big = 20;
constexpr int dos_bad_format = 21;        // not a loadable program

// The longest command tail DOS hands a child, and the longest command line
// the command interpreter takes in its tail.
constexpr std::size_t max_tail = 127;
constexpr std::size_t max_command_line = 123;

// Kind of ending, the high byte of a completion code.
constexpr int kind_normal = 0;
constexpr int kind_interrupted = 1;  // SIGINT (Ctrl-C)
constexpr int kind_other_signal = 2;

// Argument 0: the absolute path of the running executable.
std::string own_path();

// A DOS program path such as "DIR/Qwk2Kyr.Exe": the executable file in DIR
// named "Qwk2Kyr.Exe" or "Qwk2Kyr", case ignored; "" when there is none.
std::string find_program(const std::string& dos_path);
// A program looked for by DOS name (".Exe" optional) along PATH; "" when
// there is none. Only absolute directories of PATH count: an empty or
// relative entry would name the current directory, where a board's packet
// can leave a program, and downloaded code is never run. A name with a
// '/' is that file (find_program).
std::string search_path(const std::string& dos_name);
// The directories of PATH that every search along it looks in, in order:
// the absolute ones only. An empty or relative entry is not searched (it
// would name the current directory, or one below it); none when PATH is
// not set.
std::vector<std::string> path_directories();

// Load in place: execve of `path` (argument 0) with `args` after it and the
// same environment, after handing the screen over. Returns only on failure,
// with the DOS error number, the screen taken back.
int exec_in_place(const std::string& path, const std::vector<std::string>& args);

// A switches text as a child gets it: the words between blanks and tabs.
std::vector<std::string> switch_words(std::string_view switches);

// Result of starting a child program.
struct child_result {
  bool started = false;
  int dos_error = 0;       // when not started: 2 not found, 8 no memory...
  int completion = 0;      // when started: exit status in the low byte, kind
                           // of ending in the high byte (0 normal, 1 SIGINT,
                           // 2 other signal; then the low byte is the signal)
  bool tail_too_long = false;  // refused: tail over 127 characters, or the
                               // system found the arguments too large
};

// Runs a child program by DOS name (search_path: PATH only, ".Exe"
// optional, case ignored) with a command tail split at blanks, waits for
// it and gives its completion code. Argument 0 is `dos_name`; no shell is
// involved. A tail longer than 127 characters is refused. When no program
// of that name exists, the usual Unix program for the archiver is used
// with the same switches (PKZip: zip, PKUnZip: unzip -C, Arj: arj, LHA:
// lha, Zoo: zoo; found along PATH, argument 0 its own name). SIGINT and
// SIGQUIT are ignored by the caller while the child runs, so a Ctrl-C ends
// only the child. The screen is handed over and taken back around the run.
// With a `directory`, the child runs there (the program is still looked
// for from the caller's current directory).
child_result run_child(const std::string& dos_name, const std::string& tail, const std::string& directory = {});
// The same with `switches` split at blanks and each of `operands` (file
// names, which may hold blanks or tabs) one argument as it is; the 127
// characters count " switches operand ...".
child_result run_child_on(const std::string& dos_name, const std::string& switches,
                          const std::vector<std::string>& operands, const std::string& directory = {});
// The program run_child would start for `dos_name` (the DOS name's own
// program or the Unix equivalent), or "" when there is none, so a caller
// can learn before it changes anything that the program is missing.
std::string find_child(const std::string& dos_name);

// run_child's program for `dos_name`, given its arguments one by one (a
// blank is part of an argument here) and run in directory `dir`, with its
// standard input, output and error on /dev/null and the screen left as it
// is: for a tool whose chatter the user has no use for.
child_result run_quiet_child(const std::string& dir, const std::string& dos_name,
                             const std::vector<std::string>& args);

// DEL carried out with its parts as values: deletes the ordinary files of
// `dir` ("" is the current directory; any length, blanks and any byte but
// NUL allowed, with or without its trailing '/') whose names match the DOS
// pattern `pattern` (a name only, no '/'), and writes its messages ("File
// not found" when none matched, "Access denied" when one could not be
// deleted) into the file `redirect`, created (upper case, other-case twin
// replaced) before the search and never deleted by it; "" drops them.
// The files named in `keep` (any spelling of their paths) are spared.
// Gives 0, or nonzero (nothing deleted) for a pattern holding '/' or an
// empty one, or when the redirect file cannot be created; nonzero too
// (the files deleted all the same) when its messages cannot be written.
int delete_matching(const std::string& dir, std::string_view pattern, const std::string& redirect,
                    const std::vector<std::string>& keep = {});

// The command interpreter: "DEL pattern" with an optional "> file".
// Deletes the matching ordinary files of the pattern's directory, writes
// its messages ("File not found" when none matched) into the redirect file
// and gives 0 (nonzero when they cannot be written, the files deleted all
// the same). ">> file" appends. The redirect file is created (upper case,
// other-case twin replaced) before the search and is never deleted by it;
// without a redirect the messages are dropped (the screen belongs to the
// caller). Directories and dot-files are never deleted. A line longer than
// 123 characters, a malformed DEL (no pattern, more than one, no file
// after '>', '<' or '|') or any other command gives a nonzero status and
// deletes nothing.
int run_command_line(const std::string& line);

// Runs the user's interactive shell (COMSPEC, else SHELL, else /bin/sh),
// or `command` through that shell's -c when not empty, and waits for it.
// Gives its completion code (0 on success), -1 when it cannot be started.
// `intro` (lines ended by CR LF) is written on the terminal, in its own
// mode after the screen is handed over, just before the shell starts; the
// rest of each of its rows, and of the row after it, is cleared.
int run_shell(const std::string& command, std::string_view intro = {});

}  // namespace dov::process
