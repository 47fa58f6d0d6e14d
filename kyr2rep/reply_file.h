// Writing the reply message file "%s.Msg" in the current directory.
#pragma once

#include <string>
#include <vector>

#include "kyr2rep/reply_reader.h"
#include "kyr2rep/run_settings.h"

namespace dov::kyr2rep {

struct reply_file_result {
  unsigned reply_count = 0;
  // The reply texts that went into the file, as their paths lie on disk.
  std::vector<std::string> packed_texts;
};

// Opens the message file for appending (created when absent), writes block
// 0 when the file is empty at opening (so a file left by an earlier run, or
// unpacked from the packet, never gets a second one), then every record
// whose text file opens: header, body and closing blocks. Error 1 when the
// file cannot be opened, 3 when a write fails.
reply_file_result write_reply_file(const run_settings& s, const std::vector<reply_record>& records,
                                   const std::string& trailer);

}  // namespace dov::kyr2rep
