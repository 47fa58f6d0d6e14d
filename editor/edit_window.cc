#include "editor/edit_window.h"

#include "editor/text_file.h"

namespace dov::kwil {

int edit_text(library&, const settings&, int, int, int, int, const std::string&, text_buffer&,
              std::size_t, const end_routine&, const std::string&) {
  return 0;
}

int save_on_end(library& lib, int result, text_buffer& text, const std::string& file_name) {
  if (result != -1 && (result & edit_result::no_window) == 0 && (result & edit_result::changed))
    save_text(lib, file_name, text.text());
  return 0;
}

void status_indicators(library&) {}

}  // namespace dov::kwil
