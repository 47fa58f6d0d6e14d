/*
 * Decides which mailbag area each conference of the control data gets, and writes the result back
 * into that data. place_conferences gathers what an existing mailbag already fixes, its conference
 * table or the areas its index uses, and passes it to plan_areas, which builds the plan without
 * touching files or its arguments. When the conference numbers all fit as area numbers and no
 * table exists, the areas stay as they were and no table is made.
 */
#include "qwk2kyr/conference_areas.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>

#include "common/fatal_error.h"
#include "formats/mailbag_format.h"
#include "platform/files.h"

namespace dov::qwk {
namespace {

// One conference number at or above area_count is enough to require a table, and a table the
// mailbag already has stays in use.
bool needs_table(const control_data& control, const std::optional<kept_areas>& kept) {
  if (kept && kept->table) return true;
  return std::any_of(control.conferences.begin(), control.conferences.end(),
                     [](const auto& c) { return c.first >= area_count; });
}

// Every area the index's records name, once each; fatal error 2 with the
// index's name when it cannot be read.
std::vector<std::uint16_t> index_areas(const std::string& path, const std::string& name) {
  std::FILE* f = files::open_read(path);
  if (!f) fatal_error(error::cannot_read, name, errno);
  std::array<bool, area_count> seen{};
  std::vector<std::uint16_t> areas;
  mailbag::index_bytes record;
  // Cleared before the reads and saved before fclose, which may change it, so the reported code
  // belongs to the reading. An incomplete record at the end just stops the loop.
  errno = 0;
  while (std::fread(record.data(), 1, record.size(), f) == record.size()) {
    const std::uint16_t area = mailbag::decode_index(record).area;
    if (area < area_count && !seen[area]) {
      seen[area] = true;
      areas.push_back(area);
    }
  }
  const int err = errno;
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) fatal_error(error::cannot_read, name, err);
  return areas;
}

}  // namespace

area_plan plan_areas(const control_data& control, const std::optional<kept_areas>& kept) {
  area_plan plan;
  if (!needs_table(control, kept)) {
    plan.areas = control.areas;
    plan.highest_area = control.highest_area;
    return plan;
  }
  // Starting from the kept table leaves the conferences it lists in their old areas.
  formats::conference_map table = kept && kept->table ? *kept->table : formats::conference_map();
  // Area 0 is where messages of a conference without an area go: no other
  // conference takes it.
  std::array<bool, area_count> taken{};
  taken[0] = true;
  for (const formats::area_conference& e : table.entries()) taken[e.area] = true;
  // Areas an appended mailbag's messages are in stay theirs.
  if (kept)
    for (const std::uint16_t area : kept->used)
      if (area < area_count && !taken[area]) {
        // Without a table an area number was itself the conference number, so the area is entered
        // under that same number.
        table.add(static_cast<std::uint8_t>(area), area);
        taken[area] = true;
      }

  // This pass runs to its end before spare areas are handed out; otherwise a high number listed
  // early could take the area of a later conference that fits directly.
  for (const auto& [number, name] : control.conferences) {
    if (number >= area_count || table.area_of(number)) continue;
    // Conference 0 needs the exception because area 0 is already marked as taken.
    if (number == 0 || !taken[number]) {
      table.add(static_cast<std::uint8_t>(number), number);
      taken[number] = true;
    }
  }
  // Moves only forward, as areas are not released again. With a new table and conferences 1, 2 and
  // one past the limit, the last gets area 3.
  std::size_t next_free = 1;
  std::vector<std::uint16_t> unplaced;
  for (const auto& [number, name] : control.conferences) {
    // Also skips a conference listed a second time, which by now has its area.
    if (table.area_of(number)) continue;
    while (next_free < area_count && taken[next_free]) ++next_free;
    if (next_free == area_count) {
      // Counted once, however often CONTROL.DAT lists it.
      if (std::find(unplaced.begin(), unplaced.end(), number) == unplaced.end()) unplaced.push_back(number);
      continue;
    }
    table.add(static_cast<std::uint8_t>(next_free), number);
    taken[next_free] = true;
  }
  plan.without_area = static_cast<unsigned>(unplaced.size());

  plan.areas[0] = control.areas[0];
  for (const auto& [number, name] : control.conferences)
    if (const std::optional<std::uint8_t> area = table.area_of(number); area && *area != 0) plan.areas[*area] = name;
  // Areas with an empty name do not count, and the last named one sets the result.
  for (std::size_t a = 0; a < area_count; ++a)
    if (!plan.areas[a].empty()) plan.highest_area = static_cast<unsigned>(a);
  // Moved last, because the name lookup above still uses the table.
  plan.table = std::move(table);
  return plan;
}

void place_conferences(const run_settings& s, control_data& control) {
  std::optional<kept_areas> kept;
  const std::string index_name = mailbag::node_name(mailbag::index_pattern, s.node);
  const std::string index = files::resolve(index_name);
  // Append mode holds only when the mailbag has an index (mailbag_writer).
  if (s.append && files::is_ordinary_file(index)) {
    kept.emplace();
    const formats::conference_map_read table = formats::read_conference_map("", s.node);
    if (table.status == formats::conference_map_status::damaged)
      fatal_error(error::cannot_read, formats::conference_map_name(s.node));
    if (table.status == formats::conference_map_status::ok) kept->table = table.map;
    // The areas matter only when the table is new: read the index then.
    if (!kept->table && needs_table(control, kept)) kept->used = index_areas(index, index_name);
  }
  // The plan is complete before control changes, since plan_areas reads the old areas and names
  // from it.
  area_plan plan = plan_areas(control, kept);
  control.areas = std::move(plan.areas);
  control.highest_area = plan.highest_area;
  control.table = std::move(plan.table);
  control.without_area = plan.without_area;
}

}  // namespace dov::qwk
