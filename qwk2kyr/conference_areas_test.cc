/*
 * Checks how plan_areas gives conferences their areas, both for a new mailbag and for one being
 * appended to. The helpers build the two inputs by hand: a packet's conference list and the table
 * an appended mailbag already has. Some tests compare the planned table as (area, conference)
 * pairs; others put the plan back into the control data and ask message_area where a message would
 * land.
 */
#include "qwk2kyr/conference_areas.h"

#include <gtest/gtest.h>

#include "qwk2kyr/message_head.h"

namespace dov::qwk {
namespace {

using entries = std::vector<formats::area_conference>;

// Conferences below 256 put their name into the area of their number, the others stand in the list
// alone: of 1 and 300, area 1 is filled and 300 is left for plan_areas to place. Area 0 keeps its
// default name unless conference 0 is listed.
control_data listing(const std::vector<std::pair<std::uint16_t, std::string>>& conferences) {
  control_data d;
  d.areas[0] = default_area_0;
  d.conferences = conferences;
  for (const auto& [number, name] : conferences)
    if (number < area_count) d.areas[number] = name;
  // Areas are walked upwards, so the last one with a name wins and gaps do no harm: names in 0, 1
  // and 7 give 7.
  for (std::size_t a = 0; a < area_count; ++a)
    if (!d.areas[a].empty()) d.highest_area = static_cast<unsigned>(a);
  return d;
}

formats::conference_map table_of(const entries& e) {
  formats::conference_map map;
  for (const auto& [area, conference] : e) map.add(area, conference);
  return map;
}

TEST(PlanAreas, ConferencesBelow256AreTheirOwnAreasWithoutATable) {
  const control_data d = listing({{0, "Mail"}, {1, "General"}, {300, "Big"}});
  // 300 alone makes a table; without it the areas are as they always were.
  const area_plan plain = plan_areas(listing({{0, "Mail"}, {1, "General"}, {7, "Seven"}}), std::nullopt);
  EXPECT_FALSE(plain.table);
  EXPECT_EQ(plain.areas[7], "Seven");
  EXPECT_EQ(plain.highest_area, 7u);
  EXPECT_TRUE(plan_areas(d, std::nullopt).table);
}

TEST(PlanAreas, TableCases) {
  struct {
    const char* name;
    std::vector<std::pair<std::uint16_t, std::string>> conferences;
    std::optional<kept_areas> kept;
    entries expected;
  } cases[] = {
      {"today's numbering", {{0, "E-mail"}, {1001, "General"}, {1002, "Sysop"}, {2001, "Files"}}, std::nullopt,
       {{0, 0}, {1, 1001}, {2, 1002}, {3, 2001}}},
      {"small numbers keep their areas, listed before or after", {{1001, "A"}, {1, "B"}, {3, "C"}, {1002, "D"}},
       std::nullopt, {{1, 1}, {2, 1001}, {3, 3}, {4, 1002}}},
      {"a conference listed twice takes one area", {{1001, "A"}, {1001, "A again"}, {1002, "B"}}, std::nullopt,
       {{1, 1001}, {2, 1002}}},
      {"appending keeps the table's areas", {{1002, "B"}, {1001, "A"}, {1003, "C"}},
       kept_areas{table_of({{1, 1001}, {4, 2001}}), {}}, {{1, 1001}, {2, 1002}, {3, 1003}, {4, 2001}}},
      {"a small number whose area the table gave away takes a free one", {{2, "Two"}, {1001, "A"}},
       kept_areas{table_of({{2, 1001}}), {}}, {{1, 2}, {2, 1001}}},
      {"areas of an appended mailbag's messages stay theirs", {{1001, "A"}, {5, "Five"}},
       kept_areas{std::nullopt, {0, 1, 5}}, {{1, 1}, {2, 1001}, {5, 5}}},
      {"a table kept with all numbers small", {{1, "One"}}, kept_areas{table_of({{1, 1001}}), {}},
       {{1, 1001}, {2, 1}}},
  };
  for (const auto& c : cases) {
    // Small numbers are settled before large ones: of 1001, 1, 3, 1002, areas 1 and 3 go to their
    // own numbers, then 1001 takes 2 and 1002 takes 4. The expected pairs stand in rising area
    // order, not in listing order.
    const area_plan plan = plan_areas(listing(c.conferences), c.kept);
    // The next line dereferences the table, so a case without one ends the whole test here.
    ASSERT_TRUE(plan.table) << c.name;
    EXPECT_EQ(plan.table->entries(), c.expected) << c.name;
    EXPECT_EQ(plan.without_area, 0u) << c.name;
  }
}

TEST(PlanAreas, NamesFollowTheAreas) {
  control_data d = listing({{0, "E-mail"}, {1001, "General"}, {2, "Two"}, {2001, "A name of thirty characters.."}});
  const area_plan plan = plan_areas(d, std::nullopt);
  EXPECT_EQ(plan.areas[0], "E-mail");
  EXPECT_EQ(plan.areas[1], "General");
  EXPECT_EQ(plan.areas[2], "Two");
  EXPECT_EQ(plan.areas[3], "A name of thirty characters..");
  EXPECT_EQ(plan.highest_area, 3u);
  // message_area looks at the control data, not at the plan, so the plan must be copied back
  // before the lookups.
  d.areas = plan.areas;
  d.highest_area = plan.highest_area;
  d.table = plan.table;
  EXPECT_EQ(message_area(2001, d), 3u);
  EXPECT_EQ(message_area(1001, d), 1u);
  EXPECT_EQ(message_area(0, d), 0u);
  EXPECT_EQ(message_area(4242, d), 0u) << "a conference the packet does not list";
  // 1257 and 1001 share the low byte 233, so a lookup that kept only eight bits would not give 0
  // here.
  EXPECT_EQ(message_area(1001 + 256, d), 0u) << "not its low byte";
}

// 300 different numbers compete for areas 1 to 255. 1000 to 1254 get them in order, so area 255
// holds 1000 + 254, and 300 - 255 = 45 are left over.
TEST(PlanAreas, MoreThan255ConferencesTheRestGoToArea0) {
  std::vector<std::pair<std::uint16_t, std::string>> many;
  for (std::uint16_t n = 1000; n < 1300; ++n) many.emplace_back(n, "C" + std::to_string(n));
  // 1299 has already found no area; listed again, it must not raise the count to 46.
  many.emplace_back(1299, "listed twice");
  control_data d = listing(many);
  const area_plan plan = plan_areas(d, std::nullopt);
  ASSERT_TRUE(plan.table);
  EXPECT_EQ(plan.table->entries().size(), 255u);
  EXPECT_EQ(plan.table->conference_of(255), 1254);
  EXPECT_EQ(plan.without_area, 45u);
  d.table = plan.table;
  EXPECT_EQ(message_area(1299, d), 0u);
}

}  // namespace
}  // namespace dov::qwk
