/*
 * Runs a table of version pairs through the comparison in both directions, so that each expected
 * order also proves its mirror image. Pairs without an expected order must give no result at all.
 */
#include "shell/updater/version.h"

#include <gtest/gtest.h>

namespace tavro::shell::updater {
namespace {

TEST(Versions, CompareBySemanticVersionPrecedence) {
  struct Case {
    const char* a;
    const char* b;
    // Among the edges, 18446744073709551615 is the largest core number that fits 64 bits, and one
    // more makes the version invalid.
    std::optional<int> order;  // sign of the comparison; none: not comparable
  } cases[] = {
      {"0.8.0", "0.8.0", 0},
      {"0.8.1", "0.8.0", 1},
      {"0.10.0", "0.9.9", 1},
      {"1.0.0", "0.99.99", 1},
      {"v1.2.3", "1.2.3", 0},
      {"1.0.0-alpha", "1.0.0", -1},
      {"1.0.0-alpha", "1.0.0-alpha.1", -1},
      {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},
      {"1.0.0-beta.2", "1.0.0-beta.11", -1},
      {"1.0.0-rc.1", "1.0.0-beta.11", 1},
      {"1.0.0+build.5", "1.0.0", 0},
      {"18446744073709551615.0.0", "1.0.0", 1},
      {"18446744073709551616.0.0", "1.0.0", std::nullopt},
      {"1.0", "1.0.0", std::nullopt},
      {"01.0.0", "1.0.0", std::nullopt},
      {"1.0.0-", "1.0.0", std::nullopt},
      {"1.0.0-01", "1.0.0", std::nullopt},
      {"1.0.0.0", "1.0.0", std::nullopt},
      {"", "1.0.0", std::nullopt},
      {"1.x.0", "1.0.0", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = compare_versions(c.a, c.b);
    if (!c.order) {
      EXPECT_FALSE(got.has_value()) << c.a << " vs " << c.b;
      continue;
    }
    ASSERT_TRUE(got.has_value()) << c.a << " vs " << c.b;
    // Only the sign is promised, so the result is reduced to -1, 0 or 1 before comparing.
    EXPECT_EQ((*got > 0) - (*got < 0), *c.order) << c.a << " vs " << c.b;
    // Swapping the arguments must flip the sign, and an equal pair must stay 0.
    const auto back = compare_versions(c.b, c.a);
    EXPECT_EQ((*back > 0) - (*back < 0), -*c.order) << c.b << " vs " << c.a;
  }
}

}  // namespace
}  // namespace tavro::shell::updater
