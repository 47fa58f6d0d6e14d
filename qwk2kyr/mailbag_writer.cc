#include "qwk2kyr/mailbag_writer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "common/batch_pipeline.h"
#include "common/checked_output.h"
#include "common/fatal_error.h"
#include "common/window.h"
#include "formats/mailbag_reader.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "qwk2kyr/disk_check.h"
#include "qwk2kyr/message_head.h"
#include "qwk2kyr/progress_screen.h"

namespace dov::qwk {
namespace {

constexpr std::uint8_t messages_path_attr = 0x1F;
constexpr int messages_path_column = 35;
// The packet's leftovers: the door's index and pointer files, deleted from
// the packet's directory with the rest of the packet.
constexpr const char* leftovers[] = {"*.NDX", "*.PNT", "*.PTR"};

std::string_view until_zero(std::string_view text) { return text.substr(0, text.find('\0')); }

// Room made for a batch's share of each file before a helper writes it:
// twice the messages' bytes for the mailbag and their size for the
// summary and echo log is more than a real packet needs (a piece grows
// when it needs more).
constexpr std::size_t mailbag_room = 2 * message_splitter::run_capacity + (1 << 16);
constexpr std::size_t side_room = message_splitter::run_capacity;

// The line that ends every entry, with its line end: one write a message.
constexpr std::string_view entry_end_line = "=-=-=-=-=-=-=\r\n";
static_assert(entry_end_line.substr(0, mailbag::entry_end.size()) == mailbag::entry_end &&
              entry_end_line.substr(mailbag::entry_end.size()) == mailbag::line_end);

// The padding left in a message's last line is up to 79 blanks: eight at
// a time.
std::string_view without_trailing_blanks(std::string_view text) {
  constexpr std::uint64_t eight_blanks = 0x2020202020202020;
  std::size_t n = text.size();
  for (std::uint64_t word; n >= 8; n -= 8) {
    std::memcpy(&word, text.data() + n - 8, 8);
    if (word != eight_blanks) break;
  }
  while (n > 0 && text[n - 1] == ' ') --n;
  return text.substr(0, n);
}

// An ordinary file opened for reading, found whatever its letter case.
std::FILE* open_existing(const std::string& wanted) {
  const std::string path = files::resolve(wanted);
  return files::is_directory(path) ? nullptr : files::open_read(path);
}

}  // namespace

// ---- mailbag_writer ----------------------------------------------------

mailbag_writer::mailbag_writer(files::unit_of_work& work, run_settings& settings, const config_values& config,
                               const control_data& control)
    : work_(work),
      settings_(settings),
      config_(config),
      control_(control),
      messages_path_(packet_file(settings, messages_name)),
      mailbag_name_(mailbag::node_name(mailbag::mailbag_pattern, settings.node)),
      context_{control, settings.mark_read, !config.echo_log.empty()} {}

std::int32_t mailbag_writer::entry_offset(std::int64_t offset) const {
  if (offset > std::numeric_limits<std::int32_t>::max()) fatal_error(error::cannot_write, mailbag_name_);
  return static_cast<std::int32_t>(offset);
}

void mailbag_writer::stop_on_failed_write() const {
  for (const buffered_output* f : {&index_, &summary_, &echo_, &mailbag_})
    if (const files::output_file* failed = f->failed()) stop_writing(*failed);
}

void mailbag_writer::copy_ansi(std::FILE* in, buffered_output& to) {
  play_file(page_, in);
  page_.write_lines([&to](std::string_view line) { put_line(to, line); });
}

void mailbag_writer::copy_board_text(const std::string& file_name, std::string_view status, buffered_output& to) {
  if (file_name.empty()) return;
  const std::string path = files::resolve(settings_.packet_dir + file_name);
  // Only a file: a device or pipe (a packet can carry a link to one) would
  // never end.
  std::FILE* in = files::is_ordinary_file(path) ? files::open_read(path) : nullptr;
  if (!in) return;
  show_status(status);
  copy_ansi(in, to);
  std::fclose(in);
  // A board's name for it may be one of the user's files (the packet can
  // be unpacked beside the mailbag): that one is read, never deleted.
  if (board_may_delete(file_name, control_.board_id)) packet_files_done_.push_back(path);
}

void mailbag_writer::open_files() {
  constexpr files::name_case package = files::name_case::package;
  const auto open = [this](const std::string& name) -> files::output_file& {
    return settings_.append ? extend_or_stop(work_, name, package) : replace_or_stop(work_, name, package);
  };
  const char node = settings_.node;
  const std::string index_name = mailbag::node_name(mailbag::index_pattern, node);
  if (std::FILE* probe = open_existing(index_name)) {
    std::fclose(probe);
  } else {
    settings_.append = false;
  }
  // Its replies go out as FidoNet packets.
  if (settings_.append)
    formats::refuse_mailbag_made_by(mailbag_name_, formats::bag_maker::pkt2kyr, " (FidoNet mail: use another node)");
  index_.attach(open(index_name));
  // Records added after a cut one would be read out of step, and their
  // offsets with them.
  const auto index_length = static_cast<std::uint64_t>(index_.offset());
  if (settings_.append && index_length % mailbag::index_record_layout::size != 0)
    fatal_error(error::cannot_read, index_name);
  counts_.messages =
      settings_.append ? static_cast<std::uint32_t>(index_length / mailbag::index_record_layout::size) : 0;

  summary_.attach(open(mailbag::node_name(mailbag::summary_pattern, node)));
  if (!settings_.append) {
    copy_board_text(control_.welcome_file, "Processing 'Welcome' file...", summary_);
    copy_board_text(control_.news_file, "Processing 'News' file...   ", summary_);
    put_line(summary_, "");
    put_line(summary_, mailbag::summary_heading);
    put_line(summary_, "");
  }

  if (!config_.echo_log.empty()) echo_.attach(extend_or_stop(work_, config_.echo_log, files::name_case::as_given));

  mailbag_.attach(open(mailbag_name_));
  if (!settings_.append)
    for (const std::string& line : mailbag::file_header_lines(control_.board_id, control_.description)) put_line(mailbag_, line);
  stop_on_failed_write();
}

void mailbag_writer::write_index(const mailbag::index_record& r) {
  const auto bytes = mailbag::encode_index(r);
  index_.write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void mailbag_writer::convert_bulletins() {
  show_status("Processing Bulletins...  ");
  show_count_label();
  const std::string& area0 = control_.areas[0];
  for (const std::string& path : files::find_files(settings_.packet_dir + bulletin_pattern)) {
    std::FILE* in = files::open_read(path);
    if (!in) continue;
    const std::string file_name = files::name_part(path);
    ++counts_.messages;
    if (over_limit()) {
      std::fclose(in);
      break;
    }
    ++counts_.to_you;
    show_count(counts_.messages, counts_.to_you);

    const std::int32_t offset = entry_offset(mailbag_.offset());
    const files::dos_time when = files::modification_time(path).value_or(files::dos_time{});
    const std::string date = mailbag::bulletin_date_text(when);
    text_.clear();
    mailbag::put_bulletin_head(text_, control_.user_name, counts_.messages, control_.sysop, date, file_name, area0);
    mailbag_.write(text_);

    mailbag::index_record r;
    r.number = static_cast<std::uint16_t>(counts_.messages);
    r.flags = static_cast<std::uint16_t>(mailbag::index_record_layout::to_user |
                                         (settings_.mark_read ? mailbag::index_record_layout::already_read : 0));
    r.offset = offset;
    write_index(r);
    text_.clear();
    mailbag::put_summary_line(text_, counts_.messages, area0, control_.sysop, file_name);
    put_line(summary_, text_);
    if (echo_.is_open()) {
      text_.clear();
      mailbag::put_echo_line(text_, area0, date, control_.user_name, control_.sysop, file_name);
      put_line(echo_, text_);
    }

    copy_ansi(in, mailbag_);
    put_line(mailbag_, mailbag::bulletin_rule);
    put_line(mailbag_, mailbag::bulletin_trailer(control_.description));
    put_line(mailbag_, mailbag::entry_end);
    std::fclose(in);
    if (board_may_delete(file_name, control_.board_id)) packet_files_done_.push_back(path);
    stop_on_failed_write();
  }
}

template <class Out>
mailbag::index_record mailbag_writer::begin_entry(const entry_context& c, const message_header& h, Out& mailbag,
                                                  Out& summary, Out& echo, std::string& text, std::string& date) {
  const unsigned area = message_area(h.conference, c.control);
  const std::string& area_name = c.control.areas[area];
  mailbag::index_record r;
  r.number = h.number;
  r.area = static_cast<std::uint16_t>(area);
  r.flags = c.mark_read ? mailbag::index_record_layout::already_read : 0;
  r.reference = h.reference;
  const std::int64_t offset = mailbag.offset();
  // The caller checks the offset against the index's 32 bits.
  r.offset = static_cast<std::int32_t>(offset);
  if (mailbag::addressed_to_user(h.to, c.control.user_name)) r.flags |= mailbag::index_record_layout::to_user;

  text.clear();
  put_message_head(text, h, area_name, area);
  mailbag.write(text);
  text.clear();
  mailbag::put_summary_line(text, h.number, area_name, h.from, h.subject);
  mailbag::star_from(text, 0);
  text.append(mailbag::line_end);
  summary.write(text);
  if (c.echo) {
    date.clear();
    put_message_date(date, h);
    text.clear();
    mailbag::put_echo_line(text, area_name, date, h.to, h.from, h.subject);
    mailbag::star_from(text, 0);
    text.append(mailbag::line_end);
    echo.write(text);
  }
  return r;
}

template <class Out>
void mailbag_writer::put_text(std::span<const std::uint8_t> blocks, bool& zero_seen, body_decoder& decoder,
                              line_store<Out>& store) {
  // A line holds bytes of this message only, so while none of them is a
  // zero byte no line needs cutting at one.
  zero_seen = zero_seen || std::memchr(blocks.data(), 0, blocks.size()) != nullptr;
  if (zero_seen)
    decoder.feed(blocks, [&store](std::string_view line) { store.add(line); });
  else
    decoder.feed(blocks, [&store](std::string_view line) { store.add_whole(line); });
}

template <class Out>
void mailbag_writer::end_entry(body_decoder& decoder, line_store<Out>& store, Out& mailbag) {
  // Boards often leave out the line end after a message's last line. What
  // is left after the last line end is padding only when it is blanks or
  // zero bytes (which the decoder holds back); real text is kept.
  std::string_view rest = until_zero(decoder.pending_line());
  rest = without_trailing_blanks(rest);
  if (!rest.empty()) store.add(rest);
  store.flush();
  mailbag.write(entry_end_line);
}

void mailbag_writer::convert_batch(const entry_context& c, message_batch& b) {
  b.mailbag.clear();
  b.summary.clear();
  b.echo.clear();
  b.index.clear();
  b.to_you = 0;
  line_store<memory_output> store(b.mailbag);
  for (const std::size_t start : b.starts) {
    const std::span<const std::uint8_t, block_size> header(b.in.data() + start, block_size);
    const message_header h = parse_header(header);
    b.index.push_back(begin_entry(c, h, b.mailbag, b.summary, b.echo, b.text, b.date));
    if (b.index.back().flags & mailbag::index_record_layout::to_user) ++b.to_you;
    b.decoder.start_message();
    bool zero_seen = false;
    const std::size_t text_size = (std::max<std::size_t>(h.block_count, 1) - 1) * block_size;
    if (text_size != 0) put_text(std::span(b.in.data() + start + block_size, text_size), zero_seen, b.decoder, store);
    end_entry(b.decoder, store, b.mailbag);
  }
}

void mailbag_writer::take_batch(message_batch& b) {
  const std::int64_t base = mailbag_.offset();
  for (mailbag::index_record& r : b.index) {
    r.offset = entry_offset(base + r.offset);
    write_index(r);
  }
  mailbag_.write_through(b.mailbag.bytes());
  summary_.write(b.summary.bytes());
  echo_.write(b.echo.bytes());
  counts_.to_you += b.to_you;
  show_count(b.last_count, counts_.to_you);
  stop_on_failed_write();
}

void mailbag_writer::convert_large_message(message_splitter& splitter, std::span<const std::uint8_t> first) {
  const std::span<const std::uint8_t, block_size> header(first.data(), block_size);
  const message_header h = parse_header(header);
  const std::int32_t offset = entry_offset(mailbag_.offset());
  mailbag::index_record r = begin_entry(context_, h, mailbag_, summary_, echo_, text_, date_);
  r.offset = offset;
  if (r.flags & mailbag::index_record_layout::to_user) ++counts_.to_you;
  write_index(r);
  show_count(counts_.messages, counts_.to_you);

  line_store<buffered_output> store(mailbag_);
  decoder_.start_message();
  bool zero_seen = false;
  // Its first bytes, then the runs that hold the rest.
  std::size_t left = (std::max<std::size_t>(h.block_count, 1) - 1) * block_size;
  std::span<const std::uint8_t> text = first.subspan(block_size);
  for (;;) {
    if (!text.empty()) put_text(text, zero_seen, decoder_, store);
    left -= text.size();
    if (left == 0) break;
    const message_run& more = splitter.next();
    if (more.after == message_run::then::damaged) fatal_error(error::cannot_read, messages_path_, more.error);
    text = std::span<const std::uint8_t>(more.bytes.data(), more.filled);
  }
  end_entry(decoder_, store, mailbag_);
  stop_on_failed_write();
}

void mailbag_writer::convert_messages() {
  show_status("Converting mailbag to " + mailbag_name_ + "...");
  if (!settings_.started_by_reader)
    win::put_text_at(screen::rows() - 1, messages_path_column, mailbag::fixed(messages_path_, 44), messages_path_attr);

  messages_file messages;
  const std::string path = files::resolve(messages_path_);
  if (files::is_directory(path)) fatal_error(error::cannot_open, messages_path_, EISDIR);
  if (!messages.open(path)) fatal_error(error::cannot_open, messages_path_, messages.error());
  block producer;
  if (messages.read_into(producer) != block_size) fatal_error(error::cannot_read, messages_path_, messages.error());

  convert_runs(messages);
}

void mailbag_writer::convert_runs(messages_file& messages) {
  // Runs of whole messages are read by one helper, converted by others
  // and written here, in order.
  const std::uint32_t most = std::min<std::uint32_t>(settings_.message_limit, mailbag::index_record_layout::max_entries);
  message_splitter splitter(messages, counts_.messages, most);
  batch_pipeline<message_batch> pipeline([this](message_batch& b) { convert_batch(context_, b); },
                                         [this](message_batch& b) { take_batch(b); });
  std::vector<std::uint8_t> large;
  for (;;) {
    message_run& run = splitter.next();
    counts_.messages = run.count;
    // A large message's first bytes are kept before the run's bytes go to
    // a batch.
    if (run.after == message_run::then::large)
      large.assign(run.bytes.begin() + static_cast<std::ptrdiff_t>(run.large_at),
                   run.bytes.begin() + static_cast<std::ptrdiff_t>(run.filled));
    if (!run.starts.empty()) {
      message_batch& b = pipeline.next();
      // The run's bytes become the batch's; the batch's earlier ones go
      // back to the reader.
      std::swap(b.in, run.bytes);
      // The batch's output made room for here, once: a helper growing it
      // would copy it and take memory of its own.
      b.mailbag.reserve(mailbag_room);
      b.summary.reserve(side_room);
      if (context_.echo) b.echo.reserve(side_room);
      std::swap(b.starts, run.starts);
      b.last_count = run.count;
      pipeline.submit();
    }
    if (run.after == message_run::then::more) continue;
    // Everything before is written first.
    pipeline.finish();
    if (run.after == message_run::then::large) {
      ++counts_.messages;
      convert_large_message(splitter, large);
      continue;
    }
    if (run.after == message_run::then::limit) ++counts_.messages;  // one past the limit: the run stops here
    if (run.after == message_run::then::damaged) fatal_error(error::cannot_read, messages_path_, run.error);
    break;
  }
}

mailbag_counts mailbag_writer::finish() {
  for (buffered_output* f : {&index_, &summary_, &echo_, &mailbag_}) f->drain();
  stop_on_failed_write();
  // The packet goes once every mailbag file is whole and on the disk (and
  // a run killed after that point is finished by the next).
  // On the message limit the box asks the user to run again on MESSAGES.DAT:
  // the packet stays whole (CONTROL.DAT, bulletins and board texts too), so
  // that run converts it as this one did.
  if (!over_limit()) {
    work_.delete_when_committed(files::resolve(packet_file(settings_, control_name)));
    for (const std::string& path : packet_files_done_) work_.delete_when_committed(path);
    work_.delete_when_committed(files::resolve(messages_path_));
    // Only in the packet's own directory (the private one of a packed
    // packet): one unpacked elsewhere leaves the mail directory's files of
    // these names, which are the user's, alone.
    for (const std::string& name : {control_.menu_file, control_.goodbye_file}) {
      if (name.empty() || !board_may_delete(name, control_.board_id)) continue;
      const std::string path = files::resolve(settings_.packet_dir + name);
      if (files::is_ordinary_file(path)) work_.delete_when_committed(path);
    }
    for (const char* pattern : leftovers)
      for (const std::string& path : files::find_files(settings_.packet_dir + pattern)) work_.delete_when_committed(path);
  }
  commit_or_stop(work_);
  // A packed packet's private directory goes at the end of the run: the
  // run to make again is on the packed packet.
  if (over_limit()) fatal_error(error::message_limit, packet_as_given(settings_, messages_path_));
  return counts_;
}

}  // namespace dov::qwk
