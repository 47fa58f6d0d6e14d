#include "qwk2kyr/disk_check.h"

#include "common/fatal_error.h"
#include "platform/files.h"

namespace dov::qwk {

std::int64_t needed_space(std::int64_t size) { return size * 5 / 4; }

bool enough_space(std::int64_t free, std::int64_t messages_size) {
  // An unknown free space (-1) is not taken for a full disk.
  if (free < 0) return true;
  return free >= needed_space(messages_size);
}

void check_disk_space(const run_settings& s) {
  const std::string wanted = packet_file(s, messages_name);
  const std::string path = files::resolve(wanted);
  if (!files::is_ordinary_file(path)) fatal_error(1, wanted);
  const std::int64_t size = files::file_size(path);
  if (!enough_space(files::free_space(), size < 0 ? 0 : size)) fatal_error(25, s.packet_dir);
}

}  // namespace dov::qwk
