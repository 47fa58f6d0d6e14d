/*
 * Parses a key script into a list of key and mouse events in a single pass from left to right. The
 * main loop skips blanks and comments, then hands each token to the quoted-text reader or to the
 * word reader, which tries mouse and wheel events, then named keys, then letters with modifiers.
 * The handlers share the position, the line count, the buttons held and the result. The first
 * error stops the loop and discards the events gathered so far.
 */
#include "platform/key_script.h"

#include <optional>

#include "platform/ascii_case.h"
#include "platform/cp437.h"
#include "platform/key_names.h"

namespace dov::keyboard {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Gives -1 for a character that is not a hex digit; callers test for that before using the value.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = ascii_lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A cell number of a mouse token: 1 to 3 decimal digits.
std::optional<int> cell_number(std::string_view s) {
  // Three digits keep the number at 999 or less, so the sum below cannot overflow.
  if (s.empty() || s.size() > 3) return std::nullopt;
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Length of the UTF-8 sequence starting with `lead`, 0 when it cannot start one.
std::size_t utf8_length(unsigned char lead) {
  // 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1 could only start overlong forms, and bytes
  // above 0xF4 would go beyond U+10FFFF; they fall through to 0.
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Good for one run, since position and result are not reset. It holds only a view, so the text
// must outlive it.
class parser {
 public:
  explicit parser(std::string_view text) : text_(text) {}

  script_parse run() {
    while (result_.error.empty()) {
      skip_blanks_and_comments();
      if (pos_ >= text_.size()) break;
      if (text_[pos_] == '"') {
        quoted();
      } else {
        // The skip above stopped at a byte that is neither blank nor '#', so the word is never
        // empty and the loop advances. A '#' also ends a word: Esc#glued is Esc and a comment.
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !is_blank(text_[pos_]) && text_[pos_] != '#') ++pos_;
        word(text_.substr(start, pos_ - start));
      }
    }
    if (!result_.error.empty()) result_.events.clear();
    return result_;
  }

 private:
  void fail(const std::string& message) {
    // Keeps the first message, together with the line reached at that moment.
    if (result_.error.empty()) {
      result_.error = message;
      result_.error_line = line_;
    }
  }

  void skip_blanks_and_comments() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      // Must come before the is_blank test, which accepts a newline too and would leave it
      // uncounted.
      if (c == '\n') {
        ++line_;
        ++pos_;
      } else if (is_blank(c)) {
        ++pos_;
      } else if (c == '#') {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      } else {
        break;
      }
    }
  }

  void key(int code) { result_.events.push_back(event{event_kind::key, code}); }

  void quoted() {
    ++pos_;  // the opening quote
    for (;;) {
      if (pos_ >= text_.size()) return fail("text without its closing quote");
      // Unsigned, so that bytes from 0x80 up compare and mask correctly where char is signed.
      const unsigned char c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') {
        ++pos_;
        break;
      }
      // Text may run over several lines, and the newline becomes a key like other characters.
      // Counting it keeps later error lines right; an unclosed text is reported at the line where
      // the script ends.
      if (c == '\n') ++line_;
      if (c == '\\') {
        if (pos_ + 1 >= text_.size()) return fail("text without its closing quote");
        const char e = text_[pos_ + 1];
        if (e == '"' || e == '\\') {
          key(static_cast<unsigned char>(e));
          pos_ += 2;
        } else if (e == 'x' && pos_ + 3 < text_.size() && hex_digit(text_[pos_ + 2]) >= 0 &&
                   hex_digit(text_[pos_ + 3]) >= 0) {
          // The byte goes in as it stands, without a code page lookup: \xC9 gives 12 * 16 + 9 =
          // 0xC9.
          key(hex_digit(text_[pos_ + 2]) * 16 + hex_digit(text_[pos_ + 3]));
          pos_ += 4;
        } else {
          return fail("unknown escape in text (\\\" \\\\ \\xNN)");
        }
        continue;
      }
      const std::size_t n = utf8_length(c);
      // The length test also keeps the loop below from reading past the end when a character is
      // cut off.
      if (n == 0 || pos_ + n > text_.size()) return fail("text is not UTF-8");
      // The mask drops the length bits of the lead byte. For C3 A9, n is 2 and the mask 0x1F,
      // leaving 3; the next byte then gives 3 * 64 + 0x29 = 0xE9. A single byte is kept whole, as
      // the shifted mask would lose bit 0x40.
      char32_t cp = n == 1 ? c : c & (0x7F >> n);
      for (std::size_t i = 1; i < n; ++i) {
        const unsigned char cont = static_cast<unsigned char>(text_[pos_ + i]);
        if ((cont & 0xC0) != 0x80) return fail("text is not UTF-8");
        cp = (cp << 6) | (cont & 0x3F);
      }
      const std::optional<std::uint8_t> byte = n == 1 ? std::optional<std::uint8_t>(c) : cp437::byte_of(cp);
      if (!byte) return fail("character in text that code page 437 lacks");
      key(*byte);
      pos_ += n;
    }
    // Refuses "ab"cd, which would otherwise pass as two tokens.
    if (pos_ < text_.size() && !is_blank(text_[pos_]) && text_[pos_] != '#')
      fail("text must be followed by white space");
  }

  void word(std::string_view w) {
    if (starts_with_ignoring_case(w, "mouse:")) return mouse(w);
    if (starts_with_ignoring_case(w, "wheel:")) return wheel(w);
    int modifiers = 0;
    std::string_view rest = w;
    for (;;) {
      // The size test wants something after the prefix, so a bare "Alt-" is left whole and ends as
      // an unknown key. Prefixes may come in any order, and a repeated one changes nothing.
      if (starts_with_ignoring_case(rest, "Alt-") && rest.size() > 4) {
        modifiers |= mod_alt;
        rest.remove_prefix(4);
      } else if (starts_with_ignoring_case(rest, "Ctrl-") && rest.size() > 5) {
        modifiers |= mod_ctrl;
        rest.remove_prefix(5);
      } else if (starts_with_ignoring_case(rest, "Shift-") && rest.size() > 6) {
        modifiers |= mod_shift;
        rest.remove_prefix(6);
      } else {
        break;
      }
    }
    if (const auto named = key_by_name(rest)) return key(pc_key(*named, modifiers));
    // A bare letter is refused; plain characters are typed as quoted text. letter_key() gives 0
    // for a non-letter such as the 1 of Ctrl-1, which then falls through to the error.
    if (modifiers != 0 && rest.size() == 1) {
      if (const int code = letter_key(rest[0], modifiers)) return key(code);
    }
    fail("unknown key '" + std::string(w) + "'");
  }

  // The three fields after "mouse:" or "wheel:"; false when there are not three.
  static bool three_fields(std::string_view w, std::string_view (&parts)[3]) {
    // Both prefixes, "mouse:" and "wheel:", are six characters long.
    std::string_view rest = w.substr(6);
    for (int i = 0; i < 3; ++i) {
      const std::size_t colon = rest.find(':');
      // The first two fields need a colon after them and the last must have none: L:1 fails at the
      // second field, L:1:2:3 at the third.
      if ((i < 2) != (colon != std::string_view::npos)) return false;
      parts[i] = rest.substr(0, colon);
      if (i < 2) rest.remove_prefix(colon + 1);
    }
    return true;
  }

  void wheel(std::string_view w) {
    std::string_view parts[3];
    const bool fields = three_fields(w, parts);
    // Fields that three_fields() did not reach are still empty views, which cell_number() refuses,
    // so parsing them before `fields` is tested does no harm.
    const auto column = cell_number(parts[1]);
    const auto row = cell_number(parts[2]);
    const int turn = parts[0] == "up" ? -1 : parts[0] == "down" ? 1 : 0;
    if (!fields || turn == 0 || !column || !row) return fail("wheel event is not wheel:up:C:R or wheel:down:C:R");
    event e;
    e.kind = event_kind::mouse;
    // A wheel turn reports the buttons still held and leaves that state alone.
    e.buttons = mouse_buttons_;
    e.wheel = turn;
    e.column = *column;
    e.row = *row;
    result_.events.push_back(e);
  }

  void mouse(std::string_view w) {
    std::string_view parts[3];
    if (!three_fields(w, parts)) return fail("mouse event is not mouse:B:C:R");
    int buttons = -1;
    if (parts[0] == "-") buttons = 0;
    else if (parts[0] == "L") buttons = 1;
    else if (parts[0] == "R") buttons = 2;
    else if (parts[0] == "LR") buttons = 3;
    const auto column = cell_number(parts[1]);
    const auto row = cell_number(parts[2]);
    if (buttons < 0 || !column || !row) return fail("mouse event is not mouse:B:C:R");
    event e;
    e.kind = event_kind::mouse;
    e.buttons = buttons;
    // Needs the buttons of the event before, so it must run ahead of the update below. LR after L
    // gives 3 ^ 1 = 2: only the right button changed.
    e.changed = buttons ^ mouse_buttons_;
    e.column = *column;
    e.row = *row;
    mouse_buttons_ = buttons;
    result_.events.push_back(e);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  int mouse_buttons_ = 0;
  script_parse result_;
};

}  // namespace

script_parse parse_key_script(std::string_view text) { return parser(text).run(); }

}  // namespace dov::keyboard
