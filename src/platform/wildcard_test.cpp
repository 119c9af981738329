#include "platform/wildcard.h"

#include <gtest/gtest.h>

namespace morvalen::platform {
namespace {

// Checks WildcardMatch against a table of masks and names: case-blind extensions, exact '?'
// counts, several stars, and an empty mask with an empty name.
TEST(WildcardMatch, FollowsWindowsMaskRules) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {
      {"*.log", "Tollex_20261216.log", true},
      {"*.log", "Tollex_20261216.LOG", true},
      {"*.log", "Tollex.log.bak", false},
      {"*", "anything", true},
      {"Tollex_????????.log", "Tollex_20261216.log", true},
      {"Tollex_????????.log", "Tollex_2026121.log", false},
      {"a*b*c", "axxbyyc", true},
      {"a*b*c", "axxbyy", false},
      {"", "", true},
  };
  // All rows share one assertion line, so the mask and name are streamed to show which row failed.
  for (const Case& c : cases) EXPECT_EQ(WildcardMatch(c.mask, c.name), c.match) << c.mask << " vs " << c.name;
}

}  // namespace
}  // namespace morvalen::platform
