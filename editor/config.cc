#include "editor/config.h"

#include <cstdio>
#include <cstdlib>

#include "platform/config_search.h"
#include "platform/files.h"
#include "platform/process.h"

namespace dov::kwil {

namespace {

constexpr std::size_t piece_size = 80;  // buffer bytes: 79 characters and the NUL
constexpr int dos_end_of_file = 0x1A;

enum class keyword_kind {
  kyr_color,
  mono_dim,
  pause,
  limit,
  no_check,
  insert_reversed,
  mode,
  macro,
  no_mouse,
  set_pel_width,
  set_pel_height
};

struct keyword {
  std::string_view text;  // trailing blank included where it belongs
  keyword_kind kind;
};

constexpr keyword keywords[] = {
    {"KYRColor", keyword_kind::kyr_color},
    {"Mono Dim", keyword_kind::mono_dim},
    {"Pause", keyword_kind::pause},
    {"Limit", keyword_kind::limit},
    {"NoCheck", keyword_kind::no_check},
    {"<INS> <F9> Reversed", keyword_kind::insert_reversed},
    {"Mode ", keyword_kind::mode},
    {"Macro ", keyword_kind::macro},
    {"No Mouse", keyword_kind::no_mouse},
    {"SetPelWidth ", keyword_kind::set_pel_width},
    {"SetPelHeight ", keyword_kind::set_pel_height},
};

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads a line the way "%s %u"-style patterns do: words separated by
// white space, numbers as unsigned 16-bit values.
class line_scanner {
 public:
  explicit line_scanner(std::string_view line) : rest_(line) {}

  // A word of at most `max` characters.
  bool word(std::string& out, std::size_t max = std::string::npos) {
    skip_space();
    std::size_t n = 0;
    while (n < rest_.size() && n < max && !is_space(rest_[n])) ++n;
    if (n == 0) return false;
    out.assign(rest_.substr(0, n));
    rest_.remove_prefix(n);
    return true;
  }

  // An optional sign and at least one digit; the value modulo 65536.
  bool number(std::uint16_t& out) {
    skip_space();
    std::size_t i = 0;
    bool negative = false;
    if (i < rest_.size() && (rest_[i] == '+' || rest_[i] == '-')) negative = rest_[i++] == '-';
    const std::size_t digits = i;
    std::uint16_t value = 0;
    while (i < rest_.size() && rest_[i] >= '0' && rest_[i] <= '9') {
      value = static_cast<std::uint16_t>(value * 10 + (rest_[i] - '0'));
      ++i;
    }
    if (i == digits) return false;
    rest_.remove_prefix(i);
    out = negative ? static_cast<std::uint16_t>(0u - value) : value;
    return true;
  }

 private:
  void skip_space() {
    while (!rest_.empty() && is_space(rest_.front())) rest_.remove_prefix(1);
  }
  std::string_view rest_;
};

// "%s %u": the keyword word, then the number when there is one.
void read_number(std::string_view line, std::uint16_t& setting) {
  line_scanner scan(line);
  std::string first;
  std::uint16_t value = 0;
  if (scan.word(first) && scan.number(value)) setting = value;
}

void read_mode(std::string_view line, settings& set) {
  if (set.mode_number != 0) return;
  line_scanner scan(line);
  std::string first;
  if (!scan.word(first)) return;
  std::uint16_t* targets[] = {&set.mode_number, &set.mode_function, &set.mode_subfunction};
  for (std::uint16_t* target : targets) {
    std::uint16_t value = 0;
    if (!scan.number(value)) return;
    *target = value;
  }
}

void read_macro(std::string_view line, settings& set) {
  line_scanner scan(line);
  std::string first, text;
  if (!scan.word(first) || !scan.word(text, macro_length)) return;
  for (std::string& slot : set.macros) {
    if (!slot.empty()) continue;
    for (char& c : text) {
      if (c == '_') c = ' ';
      else if (c == '|') c = '\n';
    }
    slot = text;
    return;
  }
}

// Opens the file where every program looks for its configuration.
std::FILE* open_config(const std::string& name) {
  const std::string found = files::find_config(name, files::directory_part(process::own_path()));
  return found.empty() ? nullptr : files::open_read(found);
}

// One piece as a text-mode read gives it: carriage returns dropped, a
// Ctrl-Z ends the file. False when the read met the end of the file.
bool read_piece(std::FILE* f, std::string& piece) {
  piece.clear();
  while (piece.size() < piece_size - 1) {
    const int c = std::fgetc(f);
    if (c == EOF || c == dos_end_of_file) return false;
    if (c == '\r') continue;
    piece += static_cast<char>(c);
    if (c == '\n') break;
  }
  return true;
}

}  // namespace

void apply_config_line(std::string_view line, settings& set, library& lib) {
  line = line.substr(0, line.find('\0'));  // the piece is a C string
  for (const keyword& k : keywords) {
    if (line.substr(0, k.text.size()) != k.text) continue;
    switch (k.kind) {
      case keyword_kind::kyr_color:
      case keyword_kind::set_pel_width:
      case keyword_kind::set_pel_height:
        break;  // for the reader; nothing in the editor
      case keyword_kind::mono_dim:
        set.mono_dim = true;
        break;
      case keyword_kind::pause:
        read_number(line, set.message_pause);
        break;
      case keyword_kind::limit:
        read_number(line, set.text_limit);
        break;
      case keyword_kind::no_check:
        set.quote_check_off = true;
        break;
      case keyword_kind::insert_reversed:
        set.insert_reversed = true;
        break;
      case keyword_kind::mode:
        read_mode(line, set);
        break;
      case keyword_kind::macro:
        read_macro(line, set);
        break;
      case keyword_kind::no_mouse:
        set.mouse = false;
        lib.mouse_off();
        break;
    }
    return;
  }
}

void read_config(const std::string& name, settings& set, library& lib) {
  set.text_limit = max_text_limit;
  std::FILE* f = open_config(name);
  if (!f) {
    set.message_pause = default_message_pause;
    return;
  }
  set.message_pause = 0;
  std::string piece;
  while (read_piece(f, piece)) apply_config_line(piece, set, lib);
  std::fclose(f);
  if (set.message_pause == 0) set.message_pause = default_message_pause;
}

void read_configuration(settings& set, library& lib) {
  read_config(config_kyr, set, lib);
  read_config(config_kwl, set, lib);
  if (set.text_limit > max_text_limit) set.text_limit = max_text_limit;
  // A buffer needs its one byte that never holds text.
  if (set.text_limit == 0) set.text_limit = 1;
}

}  // namespace dov::kwil
