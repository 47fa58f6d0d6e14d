/*
 * Turns a conversion number, a source text and a node into the converter's first argument. The
 * switch either fills the text at once or picks a mask, which is joined to a directory afterwards.
 * Errors come back in the result for the caller to act on.
 */
#include "frontend/source_argument.h"

#include "common/fatal_error.h"

namespace dov::frontend {
namespace {

// The directory rule: the source text (or the current directory) with a
// separator at its end.
bool directory_with_separator(const std::string& source, const std::string& current_dir, std::string& out) {
  out = source.empty() ? current_dir : source;
  if (out.empty()) return false;
  if (out.back() != '/') out += '/';
  return true;
}

std::string or_default(const std::string& source, std::string fallback) {
  return source.empty() ? fallback : source;
}

// The pattern must contain a '%'; find would otherwise return npos and the index would be out of
// range.
std::string with_node(const char* pattern, char node) {
  std::string text(pattern);
  text[text.find('%')] = node;
  return text;
}

}  // namespace

source_argument make_source_argument(int conversion, const std::string& source, char node,
                                     const std::string& current_dir) {
  source_argument result;
  const char* mask = nullptr;
  switch (conversion) {
    case 0: result.text = or_default(source, "Archived.Kyr"); break;
    case 1: mask = "*.Pkt"; break;
    case 2: result.text = or_default(source, with_node("Bat%Mail.Kyr", node)); break;
    case 3: result.text = or_default(source, "Messages.Dat"); break;
    case 4: mask = "*.Msg"; break;
    case 5: mask = "Bat?Mail.Kyr"; break;
    case 6: result.text = or_default(source, with_node("Bat%Mail.Kyr", node)); break;
    case 7: result.text = or_default(source, "VMS_Mail.Dov"); break;
    case 8: mask = "*.Msg"; break;
    // The source text is ignored here; node 'B' gives "MailBIdx.Kyr".
    case 9: result.text = with_node("Mail%Idx.Kyr", node); break;
    case 10: result.text = or_default(source, "*"); break;
    case 11:
      if (source.empty()) {
        result.error_code = error::cannot_open;
        result.detail = "(no source specified)";
      }
      result.text = source;
      break;
    default: break;
  }
  if (mask != nullptr) {
    if (!directory_with_separator(source, current_dir, result.text)) {
      // Reached only when both the source and current_dir are empty.
      result.error_code = error::name_too_long;
      return result;
    }
    result.text += mask;
  }
  return result;
}

}  // namespace dov::frontend
