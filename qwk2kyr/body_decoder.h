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

#include "formats/qwk_block.h"

namespace dov {

class body_decoder {
 public:
  // Byte that ends a line in QWK message text.
  static constexpr std::uint8_t qwk_line_end = qwk_block::line_end;
  // Any line feed ends a line as well.
  static constexpr std::uint8_t line_feed = 0x0A;
  // Size of one text block of MESSAGES.DAT.
  static constexpr std::size_t block_size = qwk_block::size;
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
    if (p == end) return;
    // The next line end at or after p (end when none), looked for once
    // per line rather than once per step of the loop.
    line_end_finder ends(p, end);
    while (p != end) {
      if (run_length_ == 0 && column_ < break_length) {
        const std::uint8_t* const at = ends.next(p);
        const std::size_t reach = break_length - column_;  // characters + the line end
        if (at != end && static_cast<std::size_t>(at - p) < reach) {
          // The line ends before it can grow to break_length: no break
          // point matters and no blank needs holding back.
          const char* text = reinterpret_cast<const char*>(p);
          std::size_t length = static_cast<std::size_t>(at - p);
          p = at + 1;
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
        const std::size_t left = static_cast<std::size_t>(end - p);
        const std::size_t safe = break_length - 1 - column_;
        const std::size_t m = left < safe ? left : safe;
        store(p, m);
        p += m;
        if (p == end) break;
      }
      if (run_length_ != 0) {
        // More of the run held back (the padding of a block, mostly).
        const std::uint8_t* q = p;
        while (q != end && *q == run_byte_) ++q;
        run_length_ += static_cast<std::uint64_t>(q - p);
        p = q;
        if (p == end) break;
      }
      play(*p++, sink);
    }
  }

  // The line being built (not yet complete, held-back blanks not
  // included); for tests and diagnostics.
  std::string_view pending_line() const { return {line_.data(), column_}; }

 private:
  // Where the line ends of a piece of text lie: the first 0xE3 or line
  // feed at or after a point, found by memchr and kept until passed.
  class line_end_finder {
   public:
    line_end_finder(const std::uint8_t* from, const std::uint8_t* end)
        : end_(end), feed_(find(from, line_feed, end)), next_(find(from, qwk_line_end, feed_)) {}
    // The first line end at or after p (p never moves back).
    const std::uint8_t* next(const std::uint8_t* p) {
      if (p > next_) {
        if (p > feed_) feed_ = find(p, line_feed, end_);
        next_ = find(p, qwk_line_end, feed_);
      }
      return next_;
    }

   private:
    static const std::uint8_t* find(const std::uint8_t* p, std::uint8_t c, const std::uint8_t* end) {
      const void* at = std::memchr(p, c, static_cast<std::size_t>(end - p));
      return at ? static_cast<const std::uint8_t*>(at) : end;
    }
    const std::uint8_t* end_;
    const std::uint8_t* feed_;  // the next line feed, or end_
    const std::uint8_t* next_;  // the next line end, or end_
  };

  // Stores bytes that are neither line ends nor able to bring the line to
  // break_length (so every column stays below last_break_column), with
  // the break point put() would record. put() records a blank at column c
  // when c >= break_column_ + 2, so in a run of blanks it records the
  // first allowed one and every second one after it; only the last run
  // stored can hold the last recorded blank, and when that run holds
  // none, no earlier blank of these bytes was recorded either.
  void store(const std::uint8_t* p, std::size_t n) {
    if (n == 0) return;
    const std::size_t from = column_;
    std::memcpy(line_.data() + from, p, n);
    column_ += n;
    std::size_t last = column_;
    while (last > from && line_[last - 1] != ' ') --last;
    if (last == from) return;  // no blank among them
    --last;
    // Where the run starts matters only down to the first column that can
    // be recorded; padding brings long runs, so eight blanks at a time.
    const std::size_t bound = from > break_column_ + 2 ? from : break_column_ + 2;
    if (last < bound) return;
    std::size_t first = last;
    for (std::uint64_t word; first >= bound + 8; first -= 8) {
      std::memcpy(&word, line_.data() + first - 8, 8);
      if (word != eight_blanks) break;
    }
    while (first > bound && line_[first - 1] == ' ') --first;
    break_column_ = first + (last - first) / 2 * 2;
  }
  static constexpr std::uint64_t eight_blanks = 0x2020202020202020;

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
