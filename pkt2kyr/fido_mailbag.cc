/*
 * Converts FidoNet packets into one node's mailbag and the control files beside it, all within one
 * unit of work. open_files comes first, since it settles areas, message count and outputs;
 * read_ahead then starts the feed from those. convert_packet is called once for each packet, in
 * the feed's order, and moves pieces into batches that the pipeline passes to convert_batch and
 * write_batch. finish waits for the last batch, writes the area list and control files, and
 * commits. Until then no packet is deleted.
 */
#include "pkt2kyr/fido_mailbag.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <memory>

#include "common/checked_output.h"
#include "common/fatal_error.h"
#include "common/progress_box.h"
#include "formats/fido_node_file.h"
#include "formats/mailbag_format.h"
#include "formats/mailbag_reader.h"
#include "formats/user_record.h"
#include "platform/files.h"
#include "platform/little_endian.h"

namespace dov::pkt2kyr {
namespace {

constexpr int packet_row = 2;
constexpr int count_row = 4;
constexpr std::uint16_t default_point_net = 30027;
constexpr unsigned count_every = 64;

struct file_closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_handle = std::unique_ptr<std::FILE, file_closer>;

std::string name_of(const char* pattern, char node) { return mailbag::node_name(pattern, node); }

// Every line of a text file, its line end dropped.
template <class F>
void for_each_line(std::FILE* f, F&& each) {
  std::string line;
  char piece[4096];
  while (std::fgets(piece, sizeof piece, f)) {
    line += piece;
    // A line longer than the buffer arrives in pieces, which are joined until a line feed or the
    // end of the file shows that it is whole.
    if (!line.empty() && line.back() != '\n' && !std::feof(f)) continue;
    each(std::string_view(line));
    line.clear();
  }
  // Catches a last line that exactly filled the buffer: 4095 bytes without a line feed do not yet
  // signal the end of the file, so the loop went round once more and found nothing.
  if (!line.empty()) each(std::string_view(line));
}

void show_count(unsigned messages, unsigned to_you) {
  char text[48];
  if (to_you == 0)
    std::snprintf(text, sizeof text, "%u", messages);
  else
    std::snprintf(text, sizeof text, "%u (%u to you)", messages, to_you);
  progress::show_field(count_row, "Working on message :", text, progress::count_attr, progress::count_attr);
}

}  // namespace

fido_mailbag::fido_mailbag(files::unit_of_work& work, run_settings& s) : work_(work), s_(s) {}

fido_mailbag::~fido_mailbag() = default;

void fido_mailbag::read_earlier_areas(const std::string& path) {
  file_handle f(files::open_read(path));
  if (!f) return;
  // Each run that appends writes the area list again at the end of the file, so a number can occur
  // several times; the last line for it wins.
  std::array<fido::node_line, area_count> last;
  for_each_line(f.get(), [&](std::string_view text) {
    fido::node_line line = fido::parse_node_line(text);
    if (line.what == fido::node_line::kind::area) last[line.number] = std::move(line);
  });
  for (unsigned a = 1; a < area_count; ++a)
    if (last[a].what == fido::node_line::kind::area) areas_.fix(a, last[a].tag, last[a].name);
}

void fido_mailbag::open_files() {
  // The first configured area gets number 1, because 0 is netmail. These go in before any earlier
  // areas, so the configuration wins a contested number or tag.
  for (std::size_t i = 0; i < s_.config.areas.size(); ++i)
    areas_.fix(static_cast<unsigned>(i + 1), s_.config.areas[i].tag, s_.config.areas[i].name);

  const std::string index = name_of(mailbag::index_pattern, s_.node);
  // Without an index there is nothing to append to. The flag is cleared here because the opens
  // below and new_mailbag_ depend on it.
  if (s_.append && !files::is_ordinary_file(index)) s_.append = false;
  // Its replies go out as a QWK reply packet.
  if (s_.append)
    formats::refuse_mailbag_made_by(name_of(mailbag::mailbag_pattern, s_.node), formats::bag_maker::qwk2kyr,
                                    " (QWK mail: use another node)");
  new_mailbag_ = !s_.append;
  const auto open = [&](const std::string& name, files::name_case nc, bool extend) {
    return extend ? &extend_or_stop(work_, name, nc) : &replace_or_stop(work_, name, nc);
  };
  index_ = open(index, files::name_case::package, s_.append);
  // Index records have a fixed size, so the file's length gives the number of messages already
  // there, and new ones are numbered on from it.
  counts_.messages =
      static_cast<unsigned>(index_->start_length() / static_cast<std::int64_t>(mailbag::index_record_layout::size));

  summary_ = open(name_of(mailbag::summary_pattern, s_.node), files::name_case::package, s_.append);
  if (new_mailbag_) {
    const std::string_view end = mailbag::line_end;
    summary_->write(std::string(end) + std::string(mailbag::summary_heading) + std::string(end) + std::string(end));
  }
  // The echo log is extended even when the mailbag is new. With no log configured echo_ stays
  // null, which the later steps test for.
  if (!s_.config.echo_log.empty()) echo_ = open(s_.config.echo_log, files::name_case::as_given, true);

  const std::string node_file = name_of(fido::node_file_pattern, s_.node);
  // Read before the file is opened for extending, and after the configured areas: fix() refuses
  // what those already hold.
  if (s_.append) read_earlier_areas(files::resolve(node_file));
  node_file_ = open(node_file, files::name_case::package, s_.append);
  mailbag_ = open(name_of(mailbag::mailbag_pattern, s_.node), files::name_case::package, s_.append);
  index_out_.attach(*index_);
  summary_out_.attach(*summary_);
  if (echo_) echo_out_.attach(*echo_);
  node_out_.attach(*node_file_);
  mailbag_out_.attach(*mailbag_);
  show_count(counts_.messages, 0);

  // Filled in before the pipeline exists, since its converting step is handed settings_, and
  // through it the area map, for each batch.
  settings_.mark_read = s_.mark_read;
  settings_.user_name = s_.user_name;
  settings_.echo_log = echo_ != nullptr;
  settings_.areas = &areas_;
  pipeline_ = std::make_unique<batch_pipeline<message_batch>>(
      [this](message_batch& b) { convert_batch(b, settings_); }, [this](message_batch& b) { write_batch(b); });
}

void fido_mailbag::write_file_header(const fido::address& uplink) {
  // The common header supplies all four lines; the second and third are replaced by the ones that
  // name this program and the uplink.
  std::array<std::string, 4> lines = mailbag::file_header_lines(board_id, fido::address_text(uplink));
  lines[1] = pkt2kyr_banner_line();
  lines[2] = pkt2kyr_header_line(board_id, uplink);
  for (const std::string& line : lines) {
    mailbag_out_.write(line);
    mailbag_out_.write(mailbag::line_end);
  }
}

void fido_mailbag::check_destination(const fido::packet_header& h, const std::string& path) const {
  // The own address must be configured by now: it is used here and in finish() without a test.
  const fido::address& own = *s_.config.own;
  const fido::address& dest = h.dest;
  // Zone 0 on either side counts as unknown and matches any zone.
  const bool zone_matches = dest.zone == 0 || own.zone == 0 || dest.zone == own.zone;
  const bool same_node = dest.net == own.net && dest.node == own.node;
  bool ours = false;
  if (own.point == 0) {
    ours = same_node && dest.point == 0;
  } else if (h.two_plus && same_node && dest.point == own.point) {
    ours = true;
  } else if (!s_.config.point_net) {
    // A point known to its uplink by the point net alone: without that
    // number nothing tells whether the packet is ours.
    if (!h.two_plus) fatal_error(error::no_pointnet_line, s_.config_detail);
  } else {
    // Here the point net stands in for the node's net, and the node field holds the point: for own
    // address 2:200/100.3 and point net 30027, a packet to 30027/3 is ours.
    ours = dest.net == *s_.config.point_net && dest.node == own.point && dest.point == 0;
  }
  // A two_plus header for some other address, with no point net configured, also ends here, as
  // `ours` was never set.
  if (!zone_matches || !ours) fatal_error(error::wrong_destination, path);
}

void fido_mailbag::read_ahead(const std::vector<std::string>& packets) {
  // The feed numbers messages and assigns areas ahead of the conversion, so it needs the area map
  // and the count that open_files() has settled.
  feed_ = std::make_unique<packet_feed>(packets, fido::header_layout::size, batch_bytes, areas_, counts_.messages);
}

bool fido_mailbag::convert_packet(const std::string& path) {
  // The name as the directory listing gave it: the file is there by that name.
  progress::show_field(packet_row, "Packet             :", path, progress::board_attr);
  // The packets come in the order read_ahead() was given them.
  const packet_piece& first = feed_->next();
  // The first piece taken for a packet serves for its header; the messages come in the pieces
  // taken by the loop below.
  if (first.open_error != 0) stop(error::cannot_open, path, first.open_error);
  fido::packet_header header;
  switch (fido::decode_packet_header(first.bytes(), header)) {
    case fido::header_status::ok:
      break;
    case fido::header_status::short_header:
      stop(error::cannot_read, path, first.read_error);
    case fido::header_status::wrong_version:
      stop(error::wrong_packet_version, path);
  }
  check_destination(header, path);
  // The first packet accepted settles the uplink for the whole run, a configured boss going before
  // the packet's own origin. It also triggers the header of a new mailbag, which must be written
  // before any batch; an extended mailbag gets no second one.
  if (!uplink_known_) {
    uplink_ = s_.config.boss ? *s_.config.boss : header.orig;
    uplink_known_ = true;
    progress::show_field(1, "Packets from       :", fido::address_text(uplink_), progress::board_attr);
    if (new_mailbag_) write_file_header(uplink_);
  }

  for (;;) {
    message_batch& b = pipeline_->next();
    b.clear();
    b.packet = header;
    packet_piece& p = feed_->next();
    // The piece's bytes and messages become the batch's, no copy made.
    std::swap(b.input, p.room);
    std::swap(b.messages, p.messages);
    // Must run before the batch is passed on: it enters the piece's new areas in areas_, which the
    // conversion reaches through settings_, and cuts off messages beyond the limit.
    const bool within_limit = take_messages(b, p, path);
    if (!b.messages.empty()) {
      if (!p.grown) {
        pipeline_->submit();
      } else {
        // A message larger than a batch: converted here, after the batches
        // in work, and its memory given back, one such message at a time.
        pipeline_->finish();
        convert_batch(b, settings_);
        write_batch(b);
        b.release();
      }
    }
    // Tested only after the batch is passed on, so the messages up to the limit still reach the
    // mailbag.
    if (!within_limit) return false;
    switch (p.end) {
      case piece_end::more:
        break;
      case piece_end::end_mark:
        if (p.read_error != 0) stop(error::cannot_read, path, p.read_error);
        // Only a packet read to its end mark is put down for deletion, and only the commit carries
        // that out. One cut short by the limit returns earlier and so is kept.
        work_.delete_when_committed(path);
        return true;
      case piece_end::wrong_type:
        stop(error::illegal_field_type, path);
      case piece_end::damaged:
        stop(error::cannot_read, path);
      case piece_end::cut:
        stop(error::cannot_read, path, p.read_error);
    }
  }
}

bool fido_mailbag::take_messages(message_batch& b, const packet_piece& p, const std::string& path) {
  // The read-ahead numbered them on from the last message taken: the
  // limit cuts the piece where it falls.
  const std::size_t whole = b.messages.size();
  // An extended mailbag may already hold more than the limit, and the unsigned subtraction would
  // then wrap to a huge number. With a limit of 100 and 95 messages in, a piece of 8 has room for
  // 5.
  const std::size_t room = s_.message_limit > counts_.messages ? s_.message_limit - counts_.messages : 0;
  const std::size_t taken = std::min(whole, room);
  // An area first named by a message beyond the cut is left out; otherwise finish() would list an
  // area for a message that was not taken.
  for (const packet_piece::area_made& a : p.areas_made) {
    // Made here too, in the same order: the read-ahead's areas are its own.
    if (a.message < taken) areas_.fix(a.area, a.tag, a.tag);
  }
  counts_.unplaced += static_cast<unsigned>(
      std::count_if(p.unplaced.begin(), p.unplaced.end(), [taken](std::size_t m) { return m < taken; }));
  b.messages.resize(taken);
  counts_.messages += static_cast<unsigned>(taken);
  // The limit counts a message once its head is whole, cut text or not.
  if (taken < whole || (p.end == piece_end::cut && p.cut_head_whole && counts_.messages + 1 > s_.message_limit)) {
    // Remembered for finish(), which names this packet once everything taken has been committed.
    limit_packet_ = path;
    return false;
  }
  return true;
}

void fido_mailbag::stop(error::code code, const std::string& path, int system_error) {
  // Batches in work are completed first, so a write error in one of them is reported before the
  // error given here.
  pipeline_->finish();
  fatal_error(code, path, system_error);
}

void fido_mailbag::write_batch(message_batch& b) {
  namespace layout = mailbag::index_record_layout;
  // Each record holds its entry's offset from the start of the batch.
  const std::int64_t base = mailbag_out_.offset();
  for (std::size_t record = 0; record + layout::size <= b.index.size(); record += layout::size) {
    // An entry 250 bytes into a batch that starts at 1000 gets offset 1250. The base is only known
    // now, when the batches before this one have been written.
    const std::int64_t offset = base + little_endian::get32(b.index, record + layout::entry_offset);
    // The sum is made in 64 bits so that this test can see an offset too large for the record's
    // field; a wrapped one would point to the wrong entry.
    if (offset > std::numeric_limits<std::int32_t>::max()) fatal_error(error::cannot_write, mailbag_->name());
    little_endian::put32(b.index, record + layout::entry_offset, static_cast<std::uint32_t>(offset));
  }
  counts_.to_you += b.to_user;
  // The count on the screen now and then: drawing it for every message
  // would cost more than converting it.
  if (!b.messages.empty()) {
    const unsigned last = b.messages.back().number;
    // The quotients differ when the batch crossed a multiple of 64: ten messages ending at 130
    // give 2 and 1 and redraw the count, ten ending at 120 give 1 and 1 and do not.
    if (last / count_every != (last - static_cast<unsigned>(b.messages.size())) / count_every)
      show_count(last, counts_.to_you);
  }
  // The mailbag first: where the disk fills up, it is the file named.
  mailbag_out_.write(b.mailbag);
  stop_if_failed(*mailbag_);
  index_out_.write(b.index);
  summary_out_.write(b.summary);
  echo_out_.write(b.echo);
  node_out_.write(b.node);
  stop_on_failed_write();
}

void fido_mailbag::stop_on_failed_write() const {
  // The order decides which file is named when several have failed; echo_ is null without a log
  // and is passed over.
  for (const files::output_file* f : {index_, summary_, echo_, node_file_, mailbag_})
    if (f) stop_if_failed(*f);
}

run_counts fido_mailbag::finish() {
  // The batches still in work add to the counts and the node file, so they must be done before the
  // totals are shown and the area list follows.
  pipeline_->finish();
  show_count(counts_.messages, counts_.to_you);
  progress::show_status("Writing KYR control files...   ");
  // Lists the whole map, earlier runs' areas included, so that the newest list in the file is
  // complete for the next append. Area 0 has no tag and is not listed.
  for (unsigned a = 1; a < area_count; ++a) {
    if (areas_.tag(a).empty()) continue;
    node_out_.write(fido::area_entry(a, areas_.tag(a), areas_.name(a)));
    node_out_.write(mailbag::line_end);
  }
  // Bytes still held in the buffers would be missing from the files at the commit, and a failure
  // to write them would go unseen by the check below.
  for (buffered_output* out : {&index_out_, &summary_out_, &echo_out_, &node_out_, &mailbag_out_}) out->drain();
  const fido::address& own = *s_.config.own;
  const auto user = user_file_bytes(s_.user_name, {own.zone, own.net, own.node, own.point},
                                         s_.config.point_net.value_or(default_point_net));
  replace_or_stop(work_, name_of("User%c.Kyr", s_.node), files::name_case::package).write(user.data(), user.size());
  replace_or_stop(work_, name_of("Areas%c.Kyr", s_.node), files::name_case::package)
      .write(mailbag::areas_file_bytes(areas_.names()));
  const auto access = mailbag::access_file_bytes();
  replace_or_stop(work_, name_of("Access%c.Kyr", s_.node), files::name_case::package)
      .write(access.data(), access.size());
  replace_or_stop(work_, "Bag_ID.Kyr", files::name_case::package).write(mailbag::bag_id(board_id, s_.node));
  stop_on_failed_write();
  progress::show_status("Writing mailbag to the disk...  ");
  commit_or_stop(work_);
  // Comes after the commit on purpose: the messages up to the limit are kept, although the run
  // ends with an error.
  if (!limit_packet_.empty()) fatal_error(error::message_limit, limit_packet_);
  return counts_;
}

}  // namespace dov::pkt2kyr
