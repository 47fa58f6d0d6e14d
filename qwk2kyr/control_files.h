// The step that writes the mailbag's control files (formats/user_record.h,
// formats/mailbag_format.h): User%c.Kyr, Areas%c.Kyr, Access%c.Kyr and
// Bag_ID.Kyr.
#pragma once

#include "platform/unit_of_work.h"
#include "qwk2kyr/config_reader.h"
#include "qwk2kyr/packet_reader.h"

namespace dov::qwk {

// The step: writes the four files into the current directory, each after
// its status text, as replacements of the run's unit of work (they take
// the old files' places only when the whole mailbag is done), and the
// conference table Confs%c.Kyr when the mailbag has one (an old one is
// deleted with the commit otherwise); fatal error 1 when one cannot be
// created, 3 when one cannot be written.
void write_control_files(files::unit_of_work& work, char node, const config_values& config,
                         const control_data& control);

}  // namespace dov::qwk
