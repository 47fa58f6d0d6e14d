// The reply text file: loading it into the editor's text buffer and
// writing the buffer back through a temporary file.
//
// On disk: lines ended by carriage return + line feed (a line feed alone
// is read as a line end too), code page 437 (UTF-8 letters are read as
// their code page 437 bytes). In memory: one NUL-terminated string, lines
// ended by a line feed. Both directions keep only the characters the
// editor shows and a reply packet carries (`is_kept`) and drop every
// other byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "editor/library.h"
#include "editor/settings.h"

namespace dov::kwil {

// The editor's text buffer (or the import buffer): `size` bytes, the
// text_limit of the run, holding one NUL-terminated string of at most
// size - 1 characters.
struct text_buffer {
  block bytes;
  std::size_t size = 0;
  std::string_view text() const;
};
// A zero-filled buffer of `size` bytes from the library; bytes is null
// when there is no memory.
text_buffer make_text_buffer(library& lib, std::size_t size);

// 0x20-0x7E, Ctrl-A, 0x80-0x9A and 0xA0-0xA5 (the line end is kept too,
// in its form on disk or in memory).
bool is_kept(std::uint8_t c);

// Disk bytes -> text: CR LF and a lone LF become LF, a lone CR is
// dropped, a UTF-8 character becomes its code page 437 byte when that is
// kept, other bytes are kept or dropped; a NUL ends the text.
std::string clean_loaded_text(std::string_view disk);
// The same for one piece of the disk bytes, appended to `out`: the bytes
// used, which are all of them but a UTF-8 character cut at the end when
// more bytes follow (not `final`) or those from a NUL on (`ended` set).
std::size_t append_loaded_text(std::string& out, std::string_view disk, bool final, bool& ended);
// Text -> disk bytes: LF becomes CR LF, other bytes are kept or dropped.
std::string disk_form(std::string_view text);
// The same into `out`, which holds 2 * text.size() bytes; gives the count.
std::size_t write_disk_form(std::string_view text, std::uint8_t* out);

// The prompt for a file name (the import's); fills `name`, false when the
// user cancelled.
using name_prompt = std::function<bool(std::string& name)>;

// Loads the file `name` into `text`. With `ask_name` given, `name` is
// emptied and the prompt asked for it first. 0 when the text was loaded
// (also when only the final close failed); -1 when nothing was loaded,
// `text` then left as it was. Problems are shown through `lib`: a missing
// file in a message window for message_pause seconds, a file whose text
// (as loaded: a line end one character) has text.size characters or more
// in box 0x80C1, and the numbered reports 0x8009, 0x8050 (also for a
// device, pipe or socket, which is not opened), 0x8052.
int load_text(library& lib, const settings& set, std::string& name, text_buffer& text,
              const name_prompt& ask_name = nullptr);

// Writes `text` (the buffer's string) to the file `name`: into a
// temporary file of its own beside it, which then replaces `name` in one
// step and keeps its permission bits. A symbolic link is written through:
// the file at the end of its chain is replaced, the link kept. A
// directory, device, pipe or socket is refused (0x804F), never replaced. 0 when the file was
// replaced, -1 otherwise, after one of the numbered reports 0x804F,
// 0x8009, 0x8051, 0x8052, 0x8077, which name `name`. A failed save leaves
// the old file as it was and removes its temporary file.
int save_text(library& lib, const std::string& name, std::string_view text);

// The start of the temporary file's name for a save of `target` (then
// six random characters): ".NAME.kwil-".
std::string temporary_stem(const std::string& target);

}  // namespace dov::kwil
