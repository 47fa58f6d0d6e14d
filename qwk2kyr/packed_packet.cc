#include "qwk2kyr/packed_packet.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "common/fatal_error.h"
#include "platform/files.h"
#include "platform/little_endian.h"
#include "platform/private_dir.h"
#include "platform/process.h"
#include "qwk2kyr/disk_check.h"

namespace dov::qwk {
namespace {

constexpr std::size_t head_size = 4;
constexpr std::uint8_t arj_first = 0x60;
constexpr std::uint8_t arj_second = 0xEA;
constexpr unsigned arj_max_header = 2600;

// Beside the mailbag, and left alone by the DEL lines and the pickers,
// which pass over names beginning with '.'.
constexpr const char* private_prefix = ".DOV-QWK-";

struct unpacker {
  const char* program;             // DOS name; run_child's mapping applies
  std::vector<std::string> words;  // before the archive's name
};

unpacker unpacker_for(packing p) {
  // Both extract into the directory they run in, overwriting without asking.
  if (p == packing::arj) return {"Arj", {"e", "-y"}};
  return {"PKUnZip", {"-o"}};
}

packing packing_of_file(const std::string& path) {
  std::FILE* f = files::open_read(path);
  if (f == nullptr) return packing::none;
  std::array<std::uint8_t, head_size> head{};
  const std::size_t got = std::fread(head.data(), 1, head.size(), f);
  std::fclose(f);
  return packing_of(std::span<const std::uint8_t>(head.data(), got));
}

}  // namespace

packing packing_of(std::span<const std::uint8_t> head) {
  if (head.size() < head_size) return packing::none;
  if (head[0] == 'P' && head[1] == 'K' && ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6)))
    return packing::zip;
  const unsigned arj_header = little_endian::get16(head, 2);
  if (head[0] == arj_first && head[1] == arj_second && arj_header >= 1 && arj_header <= arj_max_header)
    return packing::arj;
  return packing::none;
}

void unpack_packed_source(run_settings& s) {
  if (s.source_path.empty() || !files::is_ordinary_file(s.source_path)) return;
  const std::string archive = files::resolve(s.source_path);
  const packing kind = packing_of_file(archive);
  if (kind == packing::none) return;

  // The run holds the directory's lock: what a killed run left can go.
  files::remove_stale_private_directories(private_prefix);
  const std::string dir = files::make_private_directory(private_prefix);
  if (dir.empty()) fatal_error(error::cannot_write, private_prefix);
  files::remove_directory_at_exit(files::absolute_path(dir));

  unpacker u = unpacker_for(kind);
  std::string name = files::absolute_path(archive);
  // Arj would add ".ARJ" to a name without an extension; a final '.' says
  // there is none.
  const std::size_t base = files::directory_part(name).size();
  if (kind == packing::arj && name.find('.', base) == std::string::npos) name.push_back('.');
  u.words.push_back(name);
  const process::child_result r = process::run_quiet_child(dir, u.program, u.words);
  if (!r.started) fatal_error(error::cannot_execute, std::string(u.program) + " (" + std::to_string(r.dos_error) + ")");
  // A member that is a link would bring a file of the user's into the
  // mailbag; one that is a directory, device or pipe is no packet file.
  if (r.completion != 0 || !files::holds_only_plain_files(dir)) {
    files::remove_directory_tree(dir);
    fatal_error(error::cannot_read, s.source_path);
  }

  s.packed_source = s.source_path;
  s.packet_dir = dir + "/";
  s.source_path = s.packet_dir + messages_name;
}

}  // namespace dov::qwk
