// Writing the mailbag: Bat%cMail.Kyr with its index Mail%cIdx.Kyr, the
// summary Summary%c.Kyr and the optional echo log, from the packet's
// welcome, news and bulletin files and MESSAGES.DAT.
//
// The conversion streams: a message's text goes through the body decoder
// into a line store of fixed size, so memory does not grow with the
// packet.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "qwk2kyr/ansi_page.h"
#include "qwk2kyr/body_decoder.h"
#include "qwk2kyr/config_reader.h"
#include "qwk2kyr/mailbag_format.h"
#include "qwk2kyr/packet_reader.h"
#include "qwk2kyr/run_settings.h"

namespace dov::qwk {

// An output file that knows its size (the byte offset of the next write).
// Writes gather in a large buffer of its own and reach the file in large
// pieces. What is buffered when the program ends through exit() (a fatal
// error) is written out on the way, as stdio does with its buffers.
class out_file {
 public:
  out_file() = default;
  ~out_file() { close(); }
  out_file(const out_file&) = delete;
  out_file& operator=(const out_file&) = delete;

  bool create(const std::string& name, files::name_case nc);
  bool append(const std::string& name, files::name_case nc);
  bool is_open() const { return f_ != nullptr; }
  void write(std::string_view bytes) {
    if (!f_ || bytes.empty()) return;
    offset_ += static_cast<std::int64_t>(bytes.size());
    if (bytes.size() > buffer_size - used_) {
      spill(bytes);
      return;
    }
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  }
  // The text up to a zero byte, then a DOS line end.
  void line(std::string_view text);
  // Room for `n` bytes (at most buffer_size) at the end of the buffer,
  // what it holds written out first when needed. The caller fills it and
  // commit() makes the first bytes of it part of the file; nothing else
  // may be written in between. (Without an open file the room is scratch
  // and commit() drops it.)
  char* room(std::size_t n);
  void commit(std::size_t n) {
    if (!f_) return;
    used_ += n;
    offset_ += static_cast<std::int64_t>(n);
  }
  std::int64_t offset() const { return offset_; }
  void close();

  static constexpr std::size_t buffer_size = 1 << 18;

 private:
  bool attach(std::FILE* f);
  // Writes out the buffer, then buffers `bytes` (or writes them straight
  // on when they are larger than the buffer).
  void spill(std::string_view bytes);
  void drain();
  static void drain_all_at_exit();

  std::FILE* f_ = nullptr;
  std::int64_t offset_ = 0;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  // The open out_files, for drain_all_at_exit().
  out_file* next_open_ = nullptr;
  static out_file* first_open_;
};

// Body lines collected and written in one go: 99 lines of 82 bytes (80
// characters and the line end), written whenever 98 are complete and at
// the end of each message. The decoder keeps the line being built, so a
// line is never split by a write of the store. The lines are collected in
// room of the file's own buffer, so writing them costs no copy; while any
// are pending nothing else is written to that file.
class line_store {
 public:
  static constexpr std::size_t capacity = 99;
  static constexpr std::size_t slot = 82;
  static constexpr std::size_t write_at = 98;

  explicit line_store(out_file& out) : out_(out) {}
  // Adds a line (its text up to a zero byte) with a line end.
  void add(std::string_view text) {
    const void* zero = text.empty() ? nullptr : std::memchr(text.data(), 0, text.size());
    if (zero) text = text.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - text.data()));
    add_whole(text);
  }
  // The same for a text known to hold no zero byte.
  void add_whole(std::string_view text) {
    if (text.size() + line_end.size() > slot) {
      add_long(text);
      return;
    }
    if (!bytes_) bytes_ = out_.room(capacity * slot);
    char* const to = bytes_ + used_;
    if (!text.empty()) std::memcpy(to, text.data(), text.size());
    to[text.size()] = line_end[0];
    to[text.size() + 1] = line_end[1];
    used_ += text.size() + line_end.size();
    if (++lines_ == write_at) flush();
  }
  void flush();
  std::size_t pending_lines() const { return lines_; }

 private:
  void add_long(std::string_view text);

  out_file& out_;
  char* bytes_ = nullptr;  // the room taken in out_, while lines are pending
  std::size_t used_ = 0;
  std::size_t lines_ = 0;
};

struct mailbag_counts {
  std::uint16_t messages = 0;  // entries in the mailbag
  std::uint16_t to_you = 0;    // entries of this run addressed to the user
};

class mailbag_writer {
 public:
  mailbag_writer(run_settings& settings, const config_values& config, const control_data& control);

  // Opens (or creates) the index, summary, echo log and mailbag, in that
  // order; a new summary gets the welcome and news screens and its
  // heading, a new mailbag its file header. Clears append mode when there
  // is no index file. Fatal error 1 when a file cannot be opened.
  void open_files();
  // Every "Blt-*.*" of the packet directory becomes an entry and is
  // deleted.
  void convert_bulletins();
  // Every message of MESSAGES.DAT up to the message limit becomes an
  // entry. Fatal errors 1 and 2 for an unreadable MESSAGES.DAT.
  void convert_messages();
  // Closes everything, deletes MESSAGES.DAT (kept when the limit stopped
  // the run) and the leftovers *.NDX, *.PNT, *.PTR; fatal error 22 when
  // the limit was reached.
  mailbag_counts finish();

  const mailbag_counts& counts() const { return counts_; }

 private:
  void copy_board_text(const std::string& file_name, std::string_view status, out_file& to);
  void copy_ansi(std::FILE* in, out_file& to);
  void write_index(const index_record& r);
  void keep_unended_line(line_store& store);
  bool over_limit() const { return counts_.messages > settings_.message_limit; }

  run_settings& settings_;
  const config_values& config_;
  const control_data& control_;
  std::string messages_path_;
  out_file index_, summary_, echo_, mailbag_;
  mailbag_counts counts_;
  std::string text_, date_;  // reused for every entry
  ansi_page page_;
  body_decoder decoder_;
};

}  // namespace dov::qwk
