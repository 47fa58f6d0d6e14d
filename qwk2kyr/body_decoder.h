// The message body decoder: turns the text blocks of one QWK message into
// the lines the mailbag shows.
//
// The text is a stream of code page 437 bytes in which 0xE3 (or a line
// feed) ends a line. The decoder breaks lines that grow to 80 characters at
// the last recorded blank (or after 78 characters when there is none),
// keeps lines that begin with " * Origin: " whole up to 80 characters, and
// drops what follows the message's last line end (the block padding).
//
// It streams: feed it the blocks (or any split of the bytes) as they are
// read; it holds only the line being built, so a message of any size is
// decoded in a fixed amount of memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dov {

class body_decoder {
 public:
  // Byte that ends a line in QWK message text.
  static constexpr std::uint8_t qwk_line_end = 0xE3;
  // Any line feed ends a line as well.
  static constexpr std::uint8_t line_feed = 0x0A;
  // Size of one text block of MESSAGES.DAT.
  static constexpr std::size_t block_size = 128;
  // A line is broken when it reaches this many characters.
  static constexpr std::size_t break_length = 80;
  // Blanks at or past this column are never recorded as break points.
  static constexpr std::size_t last_break_column = 79;
  // Where a line without a recorded blank is cut.
  static constexpr std::size_t forced_cut = 78;
  // Lines that begin with this text are not broken below 81 characters.
  static constexpr std::string_view origin_prefix = " * Origin: ";
  // Longest line ever handed on (an origin line); every other line holds
  // at most 79 characters.
  static constexpr std::size_t max_line_length = 80;

  // Begins a new message: the line being built is emptied (what was left
  // of the previous message, its padding, is dropped).
  void start_message();

  // Feeds the next bytes of the message text (any split: whole blocks,
  // pieces, single bytes), calling sink(std::string_view line) for every
  // line completed, in order; the view is valid during the call only. A
  // line is handed on without its line end; trailing blanks are already
  // removed where it ended at a line end. It may hold zero bytes (a writer
  // of zero-terminated texts ends the line at the first one) and holds at
  // most max_line_length bytes.
  //
  // Blanks and zero bytes that would bring the line to break_length are
  // held back as a count and played only when a different byte follows,
  // so a run of them still open when the message ends (the padding of its
  // last block, however long) never completes a line. Everywhere else the
  // result is that of playing every byte in turn.
  template <class Sink>
  void feed(std::span<const std::uint8_t> bytes, Sink&& sink) {
    const std::uint8_t* p = bytes.data();
    const std::uint8_t* const end = p + bytes.size();
    while (p != end) {
      if (run_length_ == 0 && column_ < break_length) {
        const std::size_t left = static_cast<std::size_t>(end - p);
        const std::size_t reach = break_length - column_;  // characters + the line end
        const std::size_t n = left < reach ? left : reach;
        std::size_t length = n;
        if (const void* at = std::memchr(p, qwk_line_end, n))
          length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(at) - p);
        if (const void* at = std::memchr(p, line_feed, length))
          length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(at) - p);
        if (length < n) {
          // The line ends before it can grow to break_length: no break
          // point matters and no blank needs holding back.
          const char* text = reinterpret_cast<const char*>(p);
          p += length + 1;
          if (column_ != 0) {
            std::memcpy(line_.data() + column_, text, length);
            text = line_.data();
            length += column_;
          }
          while (length > 0 && text[length - 1] == ' ') --length;
          column_ = 0;
          break_column_ = 0;
          sink(std::string_view(text, length));
          continue;
        }
        // No line end in reach: store what keeps the line below
        // break_length; the byte that would reach it is played below.
        const std::size_t safe = break_length - 1 - column_;
        const std::size_t m = n < safe ? n : safe;
        store(p, m);
        p += m;
        if (p == end) break;
      }
      play(*p++, sink);
    }
  }

  // The line being built (not yet complete, held-back blanks not
  // included); for tests and diagnostics.
  std::string_view pending_line() const { return {line_.data(), column_}; }

 private:
  // Stores bytes that are neither line ends nor able to bring the line to
  // break_length, recording break points as put() does.
  void store(const std::uint8_t* p, std::size_t n) {
    for (const std::uint8_t* const stop = p + n; p != stop; ++p) {
      line_[column_] = static_cast<char>(*p);
      if (*p == ' ' && column_ < last_break_column && break_column_ + 1 < column_)
        break_column_ = column_;
      ++column_;
    }
  }

  // Plays one byte, holding back runs of blanks and of zero bytes.
  template <class Sink>
  void play(std::uint8_t c, Sink& sink) {
    if (run_length_ != 0) {
      if (c == run_byte_) {
        ++run_length_;
        return;
      }
      for (; run_length_ != 0; --run_length_)
        if (put(run_byte_)) sink(completed_line());
    }
    if (c == ' ' || c == '\0') {
      run_byte_ = c;
      run_length_ = 1;
    } else if (put(c)) {
      sink(completed_line());
    }
  }

  // Plays one byte. Returns true when it completed a line, readable
  // through completed_line() until the next call.
  bool put(std::uint8_t c);
  std::string_view completed_line() const { return {out_.data(), out_length_}; }

  // Hands on line_[0, cut) and carries line_[cut, column_) over as the new
  // line being built, a blank at `cut` dropped.
  void break_at(std::size_t cut);

  // The line being built: break_length characters plus the one that makes
  // an origin line too long.
  std::array<char, max_line_length + 2> line_{};
  std::size_t column_ = 0;        // characters in line_
  std::size_t break_column_ = 0;  // last recorded blank, 0 = none
  std::array<char, max_line_length + 2> out_{};
  std::size_t out_length_ = 0;
  // The run of blanks or zero bytes held back.
  std::uint8_t run_byte_ = 0;
  std::uint64_t run_length_ = 0;
};

// Decodes a whole message text (all its text blocks, padding included)
// into its lines; a convenience for tests and small texts.
std::vector<std::string> decode_body(std::span<const std::uint8_t> text);

}  // namespace dov
