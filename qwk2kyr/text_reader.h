// Reading DOS text files in 80-byte line buffers.
//
// A DOS text file drops its carriage returns on reading and ends at a byte
// 0x1A. The configuration and CONTROL.DAT are read the way a C program
// reads them into an 80-byte buffer: a piece holds at most 79 characters
// and stops after a line feed, so a line of 79 or more characters comes in
// pieces and what follows them, down to the line end alone, is a further
// piece.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace dov::qwk {

constexpr std::size_t line_buffer_size = 80;
constexpr std::size_t piece_length = line_buffer_size - 1;  // 79
constexpr int dos_end_of_file = 0x1A;

// Where the bytes come from: the next byte, or -1 at the end.
class byte_source {
 public:
  virtual ~byte_source() = default;
  virtual int get() = 0;
};

class memory_source : public byte_source {
 public:
  explicit memory_source(std::string_view bytes) : bytes_(bytes) {}
  int get() override {
    return pos_ < bytes_.size() ? static_cast<std::uint8_t>(bytes_[pos_++]) : -1;
  }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

// Reads an open file; the file stays the caller's.
class file_source : public byte_source {
 public:
  explicit file_source(std::FILE* f) : f_(f) {}
  int get() override { return std::getc(f_); }

 private:
  std::FILE* f_;
};

struct text_piece {
  std::string text;     // at most 79 bytes, the line feed included when read
  bool at_end = false;  // the end of the file was met during this read
};

// The DOS text view of a byte source, read piece by piece.
class text_reader {
 public:
  explicit text_reader(byte_source& source) : source_(source) {}
  // The next piece. Once the end has been met every further piece is
  // empty with at_end set.
  text_piece next();
  // True when nothing at all could be read (the end of a read loop).
  static bool empty_at_end(const text_piece& p) { return p.at_end && p.text.empty(); }

 private:
  byte_source& source_;
  bool ended_ = false;
};

// The text with its first line feed taken out (the line end removed).
std::string without_line_end(std::string_view text);
// The text before its first line feed.
std::string_view cut_at_line_end(std::string_view text);

}  // namespace dov::qwk
