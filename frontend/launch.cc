#include "frontend/launch.h"

#include "common/fatal_error.h"
#include "common/window.h"
#include "frontend/conversions.h"
#include "frontend/source_argument.h"
#include "frontend/status_row.h"
#include "platform/files.h"
#include "platform/process.h"

namespace dov::frontend {
namespace {

constexpr const char* program_extension = ".Exe";
constexpr int no_error_number = 255;

}  // namespace

launch_plan plan_launch(const settings& s, const std::string& own_path, const std::string& current_dir) {
  launch_plan plan;
  if (s.conversion < 0 || s.conversion >= conversion_count) {
    plan.error_code = 26;
    return plan;
  }
  const char node = shown_node(s.node);
  const source_argument source = make_source_argument(s.conversion, s.source, node, current_dir);
  if (source.error_code != 0) {
    plan.error_code = source.error_code;
    plan.detail = source.detail;
    return plan;
  }
  plan.converter = std::string(conversions[static_cast<std::size_t>(s.conversion)].converter);
  plan.program_path = files::directory_part(own_path) + plan.converter + program_extension;
  plan.args = {source.text,
               std::string(1, node),
               std::to_string(s.sort_order),
               std::to_string(s.append),
               std::to_string(s.read),
               std::to_string(static_cast<unsigned>(s.screen_attribute)),
               std::to_string(static_cast<unsigned>(s.message_limit))};
  return plan;
}

void launch(const settings& s) {
  std::string current = files::current_directory();
  // A directory the source cannot hold cannot be had, as with DOS's
  // 80-byte buffer.
  if (current.size() > max_source_length) current.clear();
  const launch_plan plan = plan_launch(s, process::own_path(), current);
  if (plan.error_code != 0) fatal_error(plan.error_code, plan.detail);

  show_status(status_launch_fields(plan.converter, plan.args[0]));
  win::close();  // the logo window

  // Only a front end started without a directory part looks further.
  const std::string program = files::directory_part(plan.program_path).empty()
                                  ? process::search_path(plan.program_path)
                                  : process::find_program(plan.program_path);
  int error = process::dos_file_not_found;
  if (!program.empty()) error = process::exec_in_place(program, plan.args);
  if (error == 0) error = no_error_number;
  fatal_error(20, plan.program_path + " (" + std::to_string(error) + ")");
}

}  // namespace dov::frontend
