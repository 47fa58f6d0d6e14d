/*
 * Turns the parsed arguments into the settings of one conversion.
 */
#include "qwk2kyr/run_settings.h"

#include "platform/files.h"

namespace dov::qwk {

run_settings make_run_settings(const converter_args& args, const std::string& own_path) {
  run_settings s;
  s.program_path = args.program_path;
  s.started_by_reader = args.started_by_reader;
  s.program_dir = files::directory_part(own_path.empty() ? args.program_path : own_path);
  // For the reader the defaults stay and the source is not copied, so the packet directory taken
  // from it below is empty, meaning the current directory.
  if (!args.started_by_reader) {
    s.source_path = args.source;
    s.node = args.node;
    s.append = args.append == 1;
    s.mark_read = args.read == 1;
    s.screen_attribute = static_cast<std::uint8_t>(args.screen_attribute);
    s.message_limit = args.message_limit;
  }
  s.packet_dir = files::directory_part(s.source_path);
  return s;
}

}  // namespace dov::qwk
