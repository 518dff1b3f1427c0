// linux_random_test.cpp -- seeds from the system's random source, and the
// fixed seed of SPFORT_SEED.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "platform/linux_services.h"

namespace platform {
namespace {

TEST(LinuxRandomTest, SeedsDifferUnlessTheEnvironmentFixesOne) {
  LinuxRandom random;
  unsetenv("SPFORT_SEED");
  std::set<uint64_t> seeds;
  for (int i = 0; i < 8; ++i) seeds.insert(random.Seed());
  EXPECT_EQ(seeds.size(), 8u);

  setenv("SPFORT_SEED", "42", 1);
  EXPECT_EQ(random.Seed(), 42u);
  EXPECT_EQ(random.Seed(), 42u);
  for (const char* notANumber : {"", "-1", "4x2", " 42"}) {
    setenv("SPFORT_SEED", notANumber, 1);
    EXPECT_NE(random.Seed(), random.Seed()) << '"' << notANumber << '"';
  }
  unsetenv("SPFORT_SEED");
}

}  // namespace
}  // namespace platform
