/*
 * Turns the final settings into a program path and seven text arguments, then starts that
 * converter in place of the front end. plan_launch takes its paths as parameters, so it can be run
 * with made-up ones; launch gathers the real paths, stops on a planning error, and only then
 * touches the status row and the logo window. The presence checks and launch share converter_file
 * and find_converter, so they agree on where a converter is looked for.
 */
#include "frontend/launch.h"

#include "common/fatal_error.h"
#include "common/window.h"
#include "frontend/conversions.h"
#include "frontend/source_argument.h"
#include "frontend/status_row.h"
#include "frontend/text.h"
#include "platform/files.h"
#include "platform/process.h"

namespace dov::frontend {
namespace {

// Stands in for error 0 in the message, which then ends in "(255)" and not "(0)".
constexpr int no_error_number = 255;

}  // namespace

launch_plan plan_launch(const settings& s, const std::string& own_path, const std::string& current_dir) {
  launch_plan plan;
  // Has to come first: the number indexes conversions below, and the cast would turn a negative
  // one into a huge index.
  if (s.conversion < 0 || s.conversion >= conversion_count) {
    plan.error_code = error::unspecified;
    return plan;
  }
  // One node character serves both the source name and the second argument, so '#' gives
  // "Mail1Idx.Kyr" and "1" together.
  const char node = shown_node(s.node);
  const source_argument source = make_source_argument(s.conversion, s.source, node, current_dir);
  if (source.error_code != 0) {
    plan.error_code = source.error_code;
    plan.detail = source.detail;
    return plan;
  }
  plan.converter = std::string(conversions[static_cast<std::size_t>(s.conversion)].converter);
  plan.program_path = converter_file(s.conversion, own_path);
  plan.args = {source.text,
               std::string(1, node),
               std::to_string(s.sort_order),
               std::to_string(s.append),
               std::to_string(s.read),
               std::to_string(static_cast<unsigned>(s.screen_attribute)),
               std::to_string(static_cast<unsigned>(s.message_limit))};
  return plan;
}

std::string converter_file(int conversion, const std::string& own_path) {
  if (conversion < 0 || conversion >= conversion_count) return "";
  return files::directory_part(own_path) +
         ascii_lower(conversions[static_cast<std::size_t>(conversion)].converter);
}

namespace {

// The converter's program as found, "" when it is not there. Only a front
// end started without a directory part looks further than its own.
std::string find_converter(const std::string& file) {
  return files::directory_part(file).empty() ? process::search_path(file) : process::find_program(file);
}

[[noreturn]] void converter_failed(const std::string& file, int error) {
  fatal_error(error::cannot_execute, file + " (" + std::to_string(error == 0 ? no_error_number : error) + ")");
}

}  // namespace

bool converter_present(int conversion) {
  return !find_converter(converter_file(conversion, process::own_path())).empty();
}

void require_converter(int conversion) {
  const std::string file = converter_file(conversion, process::own_path());
  if (find_converter(file).empty()) converter_failed(file, process::dos_file_not_found);
}

void launch(const settings& s) {
  std::string current = files::current_directory();
  // An overlong directory counts as one that cannot be had. That stops only a conversion that
  // needs it: 1 without a source ends in error 5, 9 still gets its plan.
  if (current.size() > max_source_length) current.clear();
  const launch_plan plan = plan_launch(s, process::own_path(), current);
  if (plan.error_code != 0) fatal_error(plan.error_code, plan.detail);

  // args[0] exists here because a plan without an error has its arguments filled in.
  show_status(status_launch_fields(plan.converter, plan.args[0]));
  win::close();  // the logo window

  const std::string program = find_converter(plan.program_path);
  if (program.empty()) converter_failed(plan.program_path, process::dos_file_not_found);
  // The start is tried while the argument is evaluated, so converter_failed runs only if
  // exec_in_place comes back, with its result as the number shown.
  converter_failed(plan.program_path, process::exec_in_place(program, plan.args));
}

}  // namespace dov::frontend
