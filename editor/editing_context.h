// What a run of the editor keeps while it edits, in one object that the
// run holds and hands to the calls that need it: the editing window open
// now, the indicators its frame shows, what the save question asks of the
// loaded file, and the state of the commands installed around it (the
// help line, the macros, an import under way).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "editor/gap_buffer.h"
#include "editor/text_file.h"

namespace dov::kwil {

// The status indicators as the window frame shows them; unknown until
// first drawn.
struct shown_indicators {
  std::optional<bool> typeover;
  std::optional<bool> mark;
};

// An import under way: the file's text, delivered piece by piece.
struct import_state {
  text_buffer buffer;
  std::string name;
  std::size_t length = 0;
  std::size_t next = 1;            // 1-based: the next character to deliver
  std::size_t last_reported = 0;
  int progress_window = 0;
};

struct editing_context {
  // The open editing window: its engine state, its typeover switch,
  // whether it holds changes not saved and the screen row of its top
  // border (nullptr when none is open). Windows nest: each puts itself
  // here while it is open and gives back what was here when it closes.
  edit_state* open_text = nullptr;
  const bool* typeover = nullptr;
  const bool* modified = nullptr;
  const int* frame_row = nullptr;
  shown_indicators shown;

  // Asked at the save question: whether the file loaded at the start
  // has gone since (unset when none was loaded).
  std::function<bool()> loaded_file_gone;

  bool first_help = true;          // the first help line shows
  int macros_installed = 0;        // macro handlers 1..n are installed
  import_state import;
};

}  // namespace dov::kwil
