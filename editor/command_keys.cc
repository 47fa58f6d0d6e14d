#include "editor/command_keys.h"

#include "editor/edit_window.h"

namespace dov::kwil {

void install_startup_commands(library&, settings&, const startup_handlers&) {}

int run_editor(library& lib, settings& set, text_buffer& text, const std::string& file_name) {
  return edit_text(lib, set, 0, 0, 0, 78, std::string(), text, set.text_limit,
                   [&lib](int r, text_buffer& t, const std::string& n) {
                     return save_on_end(lib, r, t, n);
                   },
                   file_name);
}

}  // namespace dov::kwil
