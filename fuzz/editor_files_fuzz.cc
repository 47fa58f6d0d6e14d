// The editor's configuration and reply text readers over any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "editor/config.h"
#include "editor/recording_library.h"
#include "editor/text_file.h"
#include "fuzz/fuzz_support.h"

using namespace dov::kwil;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The configuration is also looked for along PATH: only the scratch
  // directory there, so each input reads the files it wrote.
  static const bool path_set = ::setenv("PATH", dov::fuzz::enter_scratch_dir().c_str(), 1) == 0;
  (void)path_set;
  dov::fuzz::clear_current_dir();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  dov::fuzz::write_file("CONFIG.KWL", bytes);
  recording_library lib;
  settings set;
  read_configuration(set, lib);
  dov::fuzz::check(set.text_limit >= 1 && set.text_limit <= max_text_limit, "text_limit out of range");
  dov::fuzz::check(set.message_pause != 0, "pause 0 left");
  for (const std::string& m : set.macros) dov::fuzz::check(m.size() <= macro_length, "macro too long");

  dov::fuzz::write_file("REPLY.TXT", bytes);
  text_buffer t = make_text_buffer(lib, 1 + size % 4096);
  std::string name = "REPLY.TXT";
  const std::string whole = clean_loaded_text(bytes);
  if (load_text(lib, set, name, t) == 0) {
    for (char c : t.text()) {
      dov::fuzz::check(c == '\n' || is_kept(static_cast<std::uint8_t>(c)), "unkept byte loaded");
    }
    // Read in pieces, cleaned as a whole.
    dov::fuzz::check(t.text() == whole, "the pieces read differ from the whole file cleaned");
    dov::fuzz::check(save_text(lib, "OUT.TXT", t.text()) == 0, "save failed");
    // What was saved loads again under the same limit.
    std::string again_name = "OUT.TXT";
    text_buffer again = make_text_buffer(lib, t.size);
    dov::fuzz::check(load_text(lib, set, again_name, again) == 0, "saved text not loaded");
    dov::fuzz::check(again.text() == t.text(), "save and load changed the text");
  } else {
    dov::fuzz::check(whole.size() >= t.size, "a text that fits was refused");
  }
  return 0;
}
