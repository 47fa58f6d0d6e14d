/*
 * Turns message numbers and arguments into finished text. Three separate tables serve messages,
 * error reports and help topics, each through its own lookup that gives an empty view for an
 * unknown number. message_string picks the pattern, numbered or literal, and format_text expands
 * it with a printf subset that checks each argument's real type, so a pattern that disagrees with
 * its arguments cannot make snprintf read a wrong one.
 */
#include "editor/message_texts.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace dov::kwil {
namespace {

// A number has meaning only within its table: 0x8050 is the restore question among the messages
// but "Cannot read the file %s" among the errors.
struct numbered {
  std::uint16_t number;
  std::string_view text;
};

// Windows, boxes, questions, prompts and help lines.
constexpr numbered messages[] = {
    {0x8000, "Not enough memory for a window of %d by %d"},
    {0x8001, "A window of %d by %d does not fit on the screen"},
    {0x8006, "Not enough memory for the whole file list"},
    {0x8009, "Not enough memory (%u bytes wanted)"},
    {0x804F, "The text is too long for the editor"},
    {0x8050, "Throw away every change and bring back the text as it was loaded?"},
    {0x8051, "Save the changed text?"},
    {0x8052, "Nothing to paste: the clipboard is empty"},
    {0x8053, "No room for more text"},
    {0x8054, "Not possible while a block is marked"},
    {0x8055, "Not enough memory to cut the block"},
    {0x8056, "The marked block is empty"},
    {0x805A, "The file was removed while you edited. Keep the text under its name?"},
    {0x80A0, " About Kwil "},
    {0x80A9, "Multitasker version %d.%02d found"},
    {0x80AD, "%s\n%lu.%lu%s total, %lu.%lu%s free (%lu%%)"},
    {0x80B0, " Files "},
    {0x80C0, "No file of that name"},
    {0x80C1, "The file is too long to be loaded"},
    {0x80CB, "Name of the file to import (F3: list):"},
    {0x80CC, " Import a File "},
    {0x80D9, "The screen cannot show %d lines"},
    {0x80F2, " Esc End  F2 Restore  F7 Mark  Del Cut  F9 Paste  Alt-Bksp Undo  Alt-F5 Shell"},
    {0x8042, " Alt-F3 Command  Alt-F4 Import  Alt-F6 Cut line  Alt-F8 Cut word  Alt-F10 About"},
    {0x80F9,
     "Kalvane Response EDitor  v %s%s%s\n"
     "Released %s\n"
     "\n"
     "Free memory: %luK"},
    {0x80FF, "Directory to list (empty: the current one):"},
    {0x8100, " Pick a File "},
    {0x810F, "%s failed (result %d)"},
    {0x81BA, "Imported %u characters of %s"},
    {0x81BC, " DOS Command "},
    {0x81BD, "Command to run (empty: a shell):"},
};

// The error report: number, then the message's own arguments.
constexpr numbered errors[] = {
    {0x8009, "Not enough memory (%u bytes wanted)"},
    {0x804F, "Cannot create the file %s"},
    {0x8050, "Cannot read the file %s"},
    {0x8051, "Only %u bytes written to %s of %u"},
    {0x8052, "Cannot close the file %s"},
    {0x8077, "Cannot rename %s to %s"},
};

constexpr numbered help_topics[] = {
    {0x8017,
     "Y saves the changed text under its file name and ends.\n"
     "N ends without saving: the file stays as it was.\n"
     "Esc goes back to editing."},
    {0x8018,
     "Y throws away every change made since the text was loaded.\n"
     "N or Esc keeps editing with the changes."},
    {0x8019, "Typing, Enter, Backspace and paste do not work on a marked\nblock: cut it with Del or end marking with F7."},
    {0x801A, "Cut a block first (F7 to mark, Del to cut); F9 then pastes it."},
    {0x801B, "The text has reached its limit. Cut something to make room."},
    {0x801C, "There was no memory to keep the block in the clipboard."},
    {0x801D, "Mark a block by moving the cursor after F7, then cut it with Del."},
    {0x801F,
     "The file you loaded was deleted while you edited it (a packer\n"
     "may have sent it). Y saves the text under its name again, as a\n"
     "new reply; N does not (at the end of editing: ends without\n"
     "saving); Esc goes back to editing."},
};

// Linear search, first match wins, so a number entered twice in one table would hide the later
// text. The view refers to a string literal and stays valid for the whole run.
std::string_view find(const numbered* table, std::size_t n, std::uint16_t number) {
  const numbered* end = table + n;
  const numbered* it = std::find_if(table, end, [&](const numbered& e) { return e.number == number; });
  return it == end ? std::string_view() : it->text;
}

// Caps width and precision after every digit, which also keeps the sums from overflowing: %300d
// goes 3, 30, then 300 cut to 200. A padded number thus stays well within the 512-byte buffer in
// format_text.
constexpr int max_width = 200;

// Fills with blanks only and never shortens: text longer than the width goes out whole.
void pad(std::string& out, std::string_view text, int width, bool left) {
  const int fill = std::max(0, width - static_cast<int>(text.size()));
  if (!left) out.append(static_cast<std::size_t>(fill), ' ');
  out.append(text);
  if (left) out.append(static_cast<std::size_t>(fill), ' ');
}

}  // namespace

std::string_view message_text(std::uint16_t number) { return find(messages, std::size(messages), number); }
std::string_view error_text(std::uint16_t number) { return find(errors, std::size(errors), number); }
std::string_view help_text(std::uint16_t topic) { return find(help_topics, std::size(help_topics), topic); }

// Expands the pattern from left to right, taking one argument for each conversion it knows. For
// example, "%d.%02d" with 7 and 5 gives "7.05": the 0 is read as a flag, the 2 as the width, and
// the second number is printed with "%02ld".
std::string format_text(std::string_view pattern, const std::vector<message_arg>& args) {
  std::string out;
  std::size_t next_arg = 0;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char ch = pattern[i];
    if (ch != '%') {
      out.push_back(ch);
      ++i;
      continue;
    }
    const std::size_t start = i++;
    std::string flags;
    while (i < pattern.size() && std::string_view("-+ #0").find(pattern[i]) != std::string_view::npos)
      flags.push_back(pattern[i++]);
    int width = 0;
    while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9')
      width = std::min(max_width, width * 10 + (pattern[i++] - '0'));
    // -1 means no precision was given; a bare "." means 0, so "%.s" shows nothing of its string.
    int precision = -1;
    if (i < pattern.size() && pattern[i] == '.') {
      precision = 0;
      ++i;
      while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9')
        precision = std::min(max_width, precision * 10 + (pattern[i++] - '0'));
    }
    while (i < pattern.size() && std::string_view("hlzjt").find(pattern[i]) != std::string_view::npos) ++i;
    // The pattern ended inside a conversion, so the unfinished piece is shown as written.
    if (i >= pattern.size()) {
      out.append(pattern.substr(start));
      break;
    }
    const char conv = pattern[i++];
    if (conv == '%') {
      out.push_back('%');
      continue;
    }
    // An unknown conversion is copied as written and uses up no argument, so the later ones keep
    // their places.
    if (std::string_view("diuxXcs").find(conv) == std::string_view::npos) {
      out.append(pattern.substr(start, i - start));
      continue;
    }
    // With the arguments used up, a conversion leaves nothing behind, while the literal text after
    // it still appears.
    if (next_arg >= args.size()) continue;
    const message_arg& arg = args[next_arg++];
    const bool left = flags.find('-') != std::string::npos;
    // The argument's type decides, not the letter: a string under %d is still shown as text.
    // Precision cuts it only under %s.
    if (const std::string* s = std::get_if<std::string>(&arg)) {
      std::string_view text = *s;
      if (conv == 's' && precision >= 0) text = text.substr(0, static_cast<std::size_t>(precision));
      pad(out, text, width, left);
      continue;
    }
    const long value = std::get<long>(arg);
    if (conv == 'c') {
      pad(out, std::string(1, static_cast<char>(value)), width, left);
      continue;
    }
    // A pattern of our own making, bounded, and a buffer that snprintf cuts.
    std::string spec = "%" + flags;
    if (width > 0) spec += std::to_string(width);
    if (precision >= 0 && conv != 's') spec += "." + std::to_string(precision);
    // The value is always a long, so the length is set here; modifiers in the pattern were skipped
    // above.
    spec += 'l';
    std::array<char, 512> buf{};
    int n = 0;
    switch (conv) {
      case 'u':
      case 'x':
      case 'X':
        spec += conv;
        n = std::snprintf(buf.data(), buf.size(), spec.c_str(), static_cast<unsigned long>(value));
        break;
      // Covers d and i, and also s when the argument is a number, which then appears in decimal.
      default:
        spec += 'd';
        n = std::snprintf(buf.data(), buf.size(), spec.c_str(), value);
        break;
    }
    // snprintf returns the length it wanted, which may exceed what it stored, so the count is held
    // to the buffer less its terminator; a negative result adds nothing.
    if (n > 0) out.append(buf.data(), std::min(static_cast<std::size_t>(n), buf.size() - 1));
  }
  return out;
}

std::string message_string(const message& m) {
  if (m.number == 0) return format_text(m.text, m.args);
  const std::string_view pattern = message_text(m.number);
  // An unknown number still shows something the user can report: 0x8077, found only among the
  // errors, gives "Message 8077". The arguments are dropped, as no pattern says how to show them.
  if (pattern.empty()) return format_text("Message %X", {static_cast<long>(m.number)});
  return format_text(pattern, m.args);
}

}  // namespace dov::kwil
