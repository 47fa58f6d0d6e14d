// The rescue copy: when the editor ends without a save while the text
// holds changes (a kill, a closed terminal, leaving on the "needs a larger
// terminal" line), the text is written beside the file as NAME.save, so
// nothing typed is lost. The file itself is not written: no half-done
// reply is sent.
#pragma once

#include <string>
#include <string_view>

namespace dov::kwil {

// At most this many names are tried: NAME.save, NAME.save.1 ... .9.
constexpr int rescue_names = 10;

struct rescue_result {
  std::string path;  // where the text went; empty when nowhere
  int error = 0;     // errno of the last name tried when nowhere
};

// The rescue name number n of `name` (0: NAME.save, n: NAME.save.n).
std::string rescue_name(const std::string& name, int n);

// Writes `text` (lines ended by LF, as the editor holds it) in the disk
// form of a reply text into the first rescue name that is free: a new
// file, never over anything that is there.
rescue_result write_rescue_copy(const std::string& name, std::string_view text);

// The closing report's line about it.
std::string rescue_note(const std::string& name, const rescue_result& r);

}  // namespace dov::kwil
