// Reading the reader's reply files for one run.
#pragma once

#include <string>
#include <vector>

#include "formats/reply_record.h"
#include "kyr2rep/run_settings.h"

namespace dov::kyr2rep {

// The closing lines from the mail directory's "Origin.Kyr".
std::string read_trailer(const run_settings& s);

// The mailbag's conference table (Confs%c.Kyr in the mail directory) into
// `s.conferences`; none leaves every area its own conference. Error 2 with
// its path when it is there and damaged: no reply may go to a conference
// it was not written for.
void read_conference_table(run_settings& s);

// Every record of the mail directory's "Response.Kyr": error 1 when it
// cannot be opened, 2 when it holds no whole record or cannot be read.
std::vector<reply::reply_record> read_reply_headers(const run_settings& s);

}  // namespace dov::kyr2rep
