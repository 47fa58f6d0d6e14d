// Writing the mailbag: Bat%cMail.Kyr with its index Mail%cIdx.Kyr, the
// summary Summary%c.Kyr and the optional echo log, from the packet's
// welcome, news and bulletin files and MESSAGES.DAT.
//
// The conversion streams: a message's text goes through the body decoder
// into a line store of fixed size, so memory does not grow with the
// packet.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/buffered_output.h"
#include "formats/ansi_page.h"
#include "formats/mailbag_format.h"
#include "platform/unit_of_work.h"
#include "qwk2kyr/body_decoder.h"
#include "qwk2kyr/config_reader.h"
#include "qwk2kyr/message_splitter.h"
#include "qwk2kyr/packet_reader.h"
#include "qwk2kyr/run_settings.h"

namespace dov::qwk {

// The text up to a zero byte, then a DOS line end; `out` is a
// buffered_output or a memory_output.
template <class Out>
void put_line(Out& out, std::string_view text) {
  out.write(text.substr(0, text.find('\0')));
  out.write(mailbag::line_end);
}

// Body lines collected and written in one go: 99 lines of 82 bytes (80
// characters and the line end), written whenever 98 are complete and at
// the end of each message. The decoder keeps the line being built, so a
// line is never split by a write of the store. The lines are collected in
// room of the output's own buffer, so writing them costs no copy; while
// any are pending nothing else is written to that output.
template <class Out>
class line_store {
 public:
  static constexpr std::size_t capacity = 99;
  static constexpr std::size_t slot = 82;
  static constexpr std::size_t write_at = 98;

  explicit line_store(Out& out) : out_(out) {}
  // Adds a line (its text up to a zero byte) with a line end.
  void add(std::string_view text) {
    const void* zero = text.empty() ? nullptr : std::memchr(text.data(), 0, text.size());
    if (zero) text = text.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - text.data()));
    add_whole(text);
  }
  // The same for a text known to hold no zero byte.
  void add_whole(std::string_view text) {
    if (text.size() + mailbag::line_end.size() > slot) {
      // Never the case with the decoder's lines; kept whole all the same.
      flush();
      put_line(out_, text);
      return;
    }
    if (!bytes_) bytes_ = out_.room(capacity * slot);
    char* const to = bytes_ + used_;
    if (!text.empty()) std::memcpy(to, text.data(), text.size());
    to[text.size()] = mailbag::line_end[0];
    to[text.size() + 1] = mailbag::line_end[1];
    used_ += text.size() + mailbag::line_end.size();
    if (++lines_ == write_at) flush();
  }
  void flush() {
    if (bytes_) out_.commit(used_);
    bytes_ = nullptr;
    used_ = 0;
    lines_ = 0;
  }
  std::size_t pending_lines() const { return lines_; }

 private:
  Out& out_;
  char* bytes_ = nullptr;  // the room taken in out_, while lines are pending
  std::size_t used_ = 0;
  std::size_t lines_ = 0;
};

// A run of whole messages of MESSAGES.DAT and, once converted, what they
// become: a piece of each output file. Index offsets are within the
// batch's piece of the mailbag until the batch is taken.
struct message_batch {
  std::vector<std::uint8_t> in;     // whole messages, as read (message_splitter)
  std::vector<std::size_t> starts;  // where each message's header block lies in `in`
  std::uint32_t last_count = 0;     // the entry count after the batch's last message

  memory_output mailbag, summary, echo;
  std::vector<mailbag::index_record> index;
  std::uint32_t to_you = 0;
  // The helper's own working state.
  body_decoder decoder;
  std::string text, date;
};

struct mailbag_counts {
  // Counted past the limit (never wrapping), so a count over it stops the run.
  std::uint32_t messages = 0;  // entries in the mailbag
  std::uint32_t to_you = 0;    // entries of this run addressed to the user
};

// The whole conversion is one unit of work: the mailbag's files become the
// user's only when every one of them is whole and on the disk, and only
// then is anything of the packet deleted.
class mailbag_writer {
 public:
  // `work` holds the control files already; the mailbag's join it.
  mailbag_writer(files::unit_of_work& work, run_settings& settings, const config_values& config,
                 const control_data& control);

  // Opens (or creates) the index, summary, echo log and mailbag, in that
  // order: replaced in a new mailbag, extended in append mode (the echo
  // log always extended); a new summary gets the welcome and news screens
  // and its heading, a new mailbag its file header. Clears append mode
  // when there is no index file. Fatal error 1 when a file cannot be
  // opened (or is no ordinary file where it is extended), 3 when a write
  // fails.
  void open_files();
  // Every "Blt-*.*" of the packet directory becomes an entry.
  void convert_bulletins();
  // Every message of MESSAGES.DAT up to the message limit becomes an
  // entry. Fatal errors 1 and 2 for an unreadable MESSAGES.DAT, 3 when a
  // write fails or an entry would lie beyond the index's 32-bit offsets.
  void convert_messages();
  // Commits the unit of work (fatal error 3 with the file's name when one
  // cannot be written out, flushed or closed: everything rolled back, the
  // packet whole), and with it deletes the packet's files from the packet's
  // directory, as board_may_delete allows: those that went into the mailbag
  // (CONTROL.DAT, welcome, news, bulletins, MESSAGES.DAT), the menu and
  // goodbye files and the leftovers *.NDX, *.PNT, *.PTR; none when the
  // limit stopped the run (the packet stays whole, to be converted again),
  // which ends in fatal error 22.
  mailbag_counts finish();

  const mailbag_counts& counts() const { return counts_; }

 private:
  // What writing an entry needs to know, the same for every helper.
  struct entry_context {
    const control_data& control;
    bool mark_read;
    bool echo;
  };
  // One message's entry: its head line group and text to `mailbag`, its
  // summary and echo lines; its index record, the offset that of
  // `mailbag` where the entry begins.
  template <class Out>
  static mailbag::index_record begin_entry(const entry_context& c, const message_header& h, Out& mailbag, Out& summary,
                                           Out& echo, std::string& text, std::string& date);
  template <class Out>
  static void put_text(std::span<const std::uint8_t> blocks, bool& zero_seen, body_decoder& decoder,
                       line_store<Out>& store);
  template <class Out>
  static void end_entry(body_decoder& decoder, line_store<Out>& store, Out& mailbag);
  static void convert_batch(const entry_context& c, message_batch& b);
  void take_batch(message_batch& b);
  // A message too large for a batch, converted as it is read: `first`
  // holds its header and first bytes, the splitter's next runs the rest.
  void convert_large_message(message_splitter& splitter, std::span<const std::uint8_t> first);
  // The messages after the producer block: runs read by one helper,
  // converted by others and written here in order.
  void convert_runs(messages_file& messages);

  void copy_board_text(const std::string& file_name, std::string_view status, buffered_output& to);
  void copy_ansi(std::FILE* in, buffered_output& to);
  void write_index(const mailbag::index_record& r);
  // A mailbag offset for the index; fatal error 3 when the index cannot
  // hold it.
  std::int32_t entry_offset(std::int64_t offset) const;
  // Fatal error 3 with the file's name when a write to one has failed.
  void stop_on_failed_write() const;
  bool over_limit() const {
    return counts_.messages > std::min<std::uint32_t>(settings_.message_limit, mailbag::index_record_layout::max_entries);
  }

  files::unit_of_work& work_;
  run_settings& settings_;
  const config_values& config_;
  const control_data& control_;
  std::string messages_path_;
  std::string mailbag_name_;
  buffered_output index_, summary_, echo_, mailbag_;
  std::vector<std::string> packet_files_done_;  // deleted once the mailbag is committed
  mailbag_counts counts_;
  std::string text_, date_;  // reused for every entry
  ansi_page page_;
  body_decoder decoder_;
  entry_context context_;
};

}  // namespace dov::qwk
