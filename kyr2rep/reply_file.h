// Writing the reply message file "%s.Msg" in the current directory.
#pragma once

#include <string>
#include <vector>

#include "formats/reply_record.h"
#include "kyr2rep/run_settings.h"
#include "platform/unit_of_work.h"

namespace dov::kyr2rep {

struct reply_file_result {
  unsigned reply_count = 0;
  // The reply texts that went into the file, as their paths lie on disk.
  std::vector<std::string> packed_texts;
};

// Opens the message file for appending through `work` (created when
// absent; only an ordinary file is extended), writes block 0 when the file
// is empty at opening (so a file left by an earlier run, or unpacked from
// the packet, never gets a second one), then every record whose text file
// opens: header, body and closing blocks; then makes the file durable and
// closes it. Error 1 when the file cannot be opened, 3 when a write, flush
// or close fails or a reply is too long for its block count. On any
// failure, now or later in the run, `work` cuts the file back to what it
// held when it was opened, or removes it when this run created it.
reply_file_result write_reply_file(const run_settings& s, files::unit_of_work& work,
                                   const std::vector<reply::reply_record>& records, const std::string& trailer);

}  // namespace dov::kyr2rep
