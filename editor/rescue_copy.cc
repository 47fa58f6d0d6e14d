/*
 * Keeps unsaved text beside its file by trying numbered names until one can be created, and words
 * the outcome for the closing report.
 */
#include "editor/rescue_copy.h"

#include <cerrno>
#include <cstring>

#include "editor/text_file.h"
#include "platform/files.h"

namespace dov::kwil {

std::string rescue_name(const std::string& name, int n) {
  return name + ".save" + (n == 0 ? std::string() : "." + std::to_string(n));
}

rescue_result write_rescue_copy(const std::string& name, std::string_view text) {
  const std::string bytes = disk_form(text);
  rescue_result r;
  for (int n = 0; n < rescue_names; ++n) {
    const std::string path = rescue_name(name, n);
    r.error = files::write_new_file(path, bytes);
    if (r.error == 0) {
      r.path = path;
      return r;
    }
    if (r.error != EEXIST) return r;  // another name in the same place fares no better
  }
  // Reached when all ten names were taken: path is empty and error is EEXIST, which rescue_note
  // then puts into words for the user.
  return r;
}

std::string rescue_note(const std::string& name, const rescue_result& r) {
  if (!r.path.empty()) return "The text was not saved in " + name + "; it is kept in " + r.path;
  return "The text was not saved, and " + rescue_name(name, 0) + " could not be written: " + std::strerror(r.error);
}

}  // namespace dov::kwil
