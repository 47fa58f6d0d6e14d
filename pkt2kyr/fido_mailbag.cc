#include "pkt2kyr/fido_mailbag.h"

#include <cerrno>
#include <cstdio>
#include <limits>
#include <memory>

#include "common/checked_output.h"
#include "common/fatal_error.h"
#include "common/progress_box.h"
#include "formats/fido_node_file.h"
#include "formats/mailbag_format.h"
#include "formats/user_record.h"
#include "platform/files.h"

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
    if (!line.empty() && line.back() != '\n' && !std::feof(f)) continue;
    each(std::string_view(line));
    line.clear();
  }
  if (!line.empty()) each(std::string_view(line));
}

// Control characters would break the node file's lines.
std::string printable(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  return out;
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

void fido_mailbag::read_earlier_areas(const std::string& path) {
  file_handle f(files::open_read(path));
  if (!f) return;
  std::array<fido::node_line, area_count> last;
  for_each_line(f.get(), [&](std::string_view text) {
    fido::node_line line = fido::parse_node_line(text);
    if (line.what == fido::node_line::kind::area) last[line.number] = std::move(line);
  });
  for (unsigned a = 1; a < area_count; ++a)
    if (last[a].what == fido::node_line::kind::area) areas_.fix(a, last[a].tag, last[a].name);
}

void fido_mailbag::open_files() {
  for (std::size_t i = 0; i < s_.config.areas.size(); ++i)
    areas_.fix(static_cast<unsigned>(i + 1), s_.config.areas[i].tag, s_.config.areas[i].name);

  const std::string index = name_of(mailbag::index_pattern, s_.node);
  if (s_.append && !files::is_ordinary_file(index)) s_.append = false;
  new_mailbag_ = !s_.append;
  const auto open = [&](const std::string& name, files::name_case nc, bool extend) {
    return extend ? &extend_or_stop(work_, name, nc) : &replace_or_stop(work_, name, nc);
  };
  index_ = open(index, files::name_case::package, s_.append);
  counts_.messages =
      static_cast<unsigned>(index_->start_length() / static_cast<std::int64_t>(mailbag::index_record_layout::size));

  summary_ = open(name_of(mailbag::summary_pattern, s_.node), files::name_case::package, s_.append);
  if (new_mailbag_) {
    const std::string_view end = mailbag::line_end;
    summary_->write(std::string(end) + std::string(mailbag::summary_heading) + std::string(end) + std::string(end));
  }
  if (!s_.config.echo_log.empty()) echo_ = open(s_.config.echo_log, files::name_case::as_given, true);

  const std::string node_file = name_of(fido::node_file_pattern, s_.node);
  if (s_.append) read_earlier_areas(files::resolve(node_file));
  node_file_ = open(node_file, files::name_case::package, s_.append);
  mailbag_ = open(name_of(mailbag::mailbag_pattern, s_.node), files::name_case::package, s_.append);
  show_count(counts_.messages, 0);
}

void fido_mailbag::write_file_header(const fido::address& uplink) {
  std::array<std::string, 4> lines = mailbag::file_header_lines(board_id, fido::address_text(uplink));
  lines[1] = pkt2kyr_banner_line();
  lines[2] = pkt2kyr_header_line(board_id, uplink);
  for (const std::string& line : lines) {
    mailbag_->write(line);
    mailbag_->write(mailbag::line_end);
  }
}

void fido_mailbag::check_destination(const fido::packet_header& h, const std::string& path) const {
  const fido::address& own = *s_.config.own;
  const fido::address& dest = h.dest;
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
    ours = dest.net == *s_.config.point_net && dest.node == own.point && dest.point == 0;
  }
  if (!zone_matches || !ours) fatal_error(error::wrong_destination, path);
}

bool fido_mailbag::convert_packet(const std::string& path) {
  progress::show_field(packet_row, "Packet             :", files::resolve(path), progress::board_attr);
  file_handle f(files::open_read(path));
  if (!f) fatal_error(error::cannot_open, path, errno);
  std::FILE* const in = f.get();
  fido::packet_reader reader([in](char* to, std::size_t room) { return std::fread(to, 1, room, in); });
  fido::packet_header header;
  switch (reader.read_header(header)) {
    case fido::header_status::ok:
      break;
    case fido::header_status::short_header:
      fatal_error(error::cannot_read, path);
    case fido::header_status::wrong_version:
      fatal_error(error::wrong_packet_version, path);
  }
  check_destination(header, path);
  if (!uplink_known_) {
    uplink_ = s_.config.boss ? *s_.config.boss : header.orig;
    uplink_known_ = true;
    progress::show_field(1, "Packets from       :", fido::address_text(uplink_), progress::board_attr);
    if (new_mailbag_) write_file_header(uplink_);
  }
  fido::message_head head;
  for (;;) {
    switch (reader.next_message(head)) {
      case fido::packet_reader::next_status::message:
        if (counts_.messages + 1 > s_.message_limit) {
          limit_packet_ = path;
          return false;
        }
        convert_message(head, header, reader, path);
        continue;
      case fido::packet_reader::next_status::end:
        break;
      case fido::packet_reader::next_status::wrong_type:
        fatal_error(error::illegal_field_type, path);
      case fido::packet_reader::next_status::damaged:
        fatal_error(error::cannot_read, path);
    }
    break;
  }
  if (std::ferror(in)) fatal_error(error::cannot_read, path, errno);
  work_.delete_when_committed(path);
  return true;
}

void fido_mailbag::convert_message(const fido::message_head& head, const fido::packet_header& packet,
                                   fido::packet_reader& reader, const std::string& path) {
  facts_ = message_facts{};
  body_.clear();
  bool first = true;
  std::string_view line;
  while (reader.next_line(line)) {
    // A line feed of its own, from a writer that ends lines the Unix way,
    // ends nothing here: the carriage return does.
    if (line.find('\n') != std::string_view::npos) {
      line_.assign(line);
      std::erase(line_, '\n');
      line = line_;
    }
    if (note_line(line, first, facts_)) put_wrapped(body_, line);
    first = false;
  }
  if (reader.damaged()) fatal_error(error::cannot_read, path);

  unsigned area = 0;
  if (!facts_.area_tag.empty()) {
    area = areas_.area_of(facts_.area_tag);
    if (area == 0) ++counts_.unplaced;
  }
  const std::string& area_name = areas_.name(area);
  const fido::address sender = sender_address(facts_, head, packet);
  const std::string from = from_field(head.from, sender);
  const std::string date = date_text(head.date);
  const unsigned number = ++counts_.messages;

  const std::int64_t offset = mailbag_->offset();
  if (offset > std::numeric_limits<std::int32_t>::max()) fatal_error(error::cannot_write, mailbag_->name());
  entry_.clear();
  put_entry_head(entry_, number, head, from, date, area_name, area);
  mailbag_->write(entry_);
  body_ += mailbag::entry_end;
  body_ += mailbag::line_end;
  mailbag_->write(body_);

  mailbag::index_record r;
  r.number = static_cast<std::uint16_t>(number);
  r.area = static_cast<std::uint16_t>(area);
  r.flags = s_.mark_read ? mailbag::index_record_layout::already_read : 0;
  if (mailbag::addressed_to_user(head.to, s_.user_name)) {
    r.flags |= mailbag::index_record_layout::to_user;
    ++counts_.to_you;
  }
  r.offset = static_cast<std::int32_t>(offset);
  const auto record = mailbag::encode_index(r);
  index_->write(record.data(), record.size());

  summary_line_.clear();
  mailbag::put_summary_line(summary_line_, number, area_name, head.from, head.subject);
  mailbag::star_from(summary_line_, 0);
  summary_line_ += mailbag::line_end;
  summary_->write(summary_line_);
  if (echo_) {
    summary_line_.clear();
    mailbag::put_echo_line(summary_line_, area_name, date, head.to, head.from, head.subject);
    mailbag::star_from(summary_line_, 0);
    summary_line_ += mailbag::line_end;
    echo_->write(summary_line_);
  }
  node_file_->write(fido::message_entry(number, sender, printable(facts_.msgid)));
  node_file_->write(mailbag::line_end);
  // The count on the screen now and then: drawing it for every message
  // would cost more than converting it.
  if (number % count_every == 0) show_count(number, counts_.to_you);
  stop_on_failed_write();
}

void fido_mailbag::stop_on_failed_write() const {
  for (const files::output_file* f : {index_, summary_, echo_, node_file_, mailbag_})
    if (f) stop_if_failed(*f);
}

run_counts fido_mailbag::finish() {
  show_count(counts_.messages, counts_.to_you);
  progress::show_status("Writing KYR control files...   ");
  for (unsigned a = 1; a < area_count; ++a) {
    if (areas_.tag(a).empty()) continue;
    node_file_->write(fido::area_entry(a, areas_.tag(a), areas_.name(a)));
    node_file_->write(mailbag::line_end);
  }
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
  if (!limit_packet_.empty()) fatal_error(error::message_limit, limit_packet_);
  return counts_;
}

}  // namespace dov::pkt2kyr
