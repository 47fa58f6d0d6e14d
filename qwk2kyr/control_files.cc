#include "qwk2kyr/control_files.h"

#include <cstdio>

#include "common/checked_output.h"
#include "formats/mailbag_format.h"
#include "formats/user_record.h"
#include "platform/files.h"
#include "qwk2kyr/progress_screen.h"
#include "qwk2kyr/run_settings.h"

namespace dov::qwk {

void write_control_files(files::unit_of_work& work, char node, const config_values& config,
                         const control_data& control) {
  // Each file written whole and checked at once: a full disk stops the run
  // here, with the file's name, before the mailbag is begun.
  const auto write_file = [&work](const std::string& name, const void* bytes, std::size_t size) {
    files::output_file& f = replace_or_stop(work, name, files::name_case::package);
    f.write(bytes, size);
    f.flush();
    stop_if_failed(f);
  };

  show_status("Writing KYR User file...              ");
  const user_bytes user = user_file_bytes(control.user_name, config.address, config.point_net);
  write_file(mailbag::node_name(mailbag::user_pattern, node), user.data(), user.size());

  show_status("Writing KYR Areas file... ");
  const std::string areas = mailbag::areas_file_bytes(control.areas);
  write_file(mailbag::node_name(mailbag::areas_pattern, node), areas.data(), areas.size());

  show_status("Writing KYR Access file...");
  const std::vector<std::uint8_t> access = mailbag::access_file_bytes();
  write_file(mailbag::node_name(mailbag::access_pattern, node), access.data(), access.size());

  show_status("Writing Bag ID file...     ");
  const std::string id = mailbag::bag_id(control.board_id, node);
  write_file(mailbag::bag_id_name, id.data(), id.size());

  // A table of an older mailbag of the node would send replies to the
  // conferences of that one: it goes with the commit when there is none.
  const std::string table_name = formats::conference_map_name(node);
  if (control.table) {
    const std::string table = formats::encode_conference_map(*control.table);
    write_file(table_name, table.data(), table.size());
  } else if (const std::string old = files::resolve(table_name); files::exists(old)) {
    work.delete_when_committed(old);
  }
}

}  // namespace dov::qwk
