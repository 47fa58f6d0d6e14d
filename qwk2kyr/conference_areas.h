// Areas for conferences numbered beyond the mailbag's 256 areas.
//
// A board that numbers its conferences 1001, 1002, 2001 ... gets a
// conference table (formats/conference_map.h): conferences below 256 keep
// the area of their number where it is free, the others take the free
// areas from 1 up, in the order CONTROL.DAT lists them; an appended
// mailbag keeps the areas it has. A packet whose conferences are all below
// 256, for a mailbag without a table, is placed as it always was: area =
// conference number, no table.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "formats/conference_map.h"
#include "qwk2kyr/packet_reader.h"
#include "qwk2kyr/run_settings.h"

namespace dov::qwk {

// What the mailbag already has, in append mode: its table, when it has
// one, and the areas its messages are in (from its index).
struct kept_areas {
  std::optional<formats::conference_map> table;
  std::vector<std::uint16_t> used;
};

struct area_plan {
  std::optional<formats::conference_map> table;  // none: area = conference
  std::array<std::string, area_count> areas;      // the names, by area
  unsigned highest_area = 0;
  unsigned without_area = 0;  // conferences that found no free area (their messages go to area 0)
};

// The areas of the conferences `control` lists, given what an appended
// mailbag keeps (nullopt for a new mailbag).
area_plan plan_areas(const control_data& control, const std::optional<kept_areas>& kept);

// The step: reads what an appended mailbag keeps (its table, fatal error 2
// when that is damaged; its index), plans the areas and puts them into
// `control` (names, highest area, table).
void place_conferences(const run_settings& s, control_data& control);

}  // namespace dov::qwk
