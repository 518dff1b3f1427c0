// test_paths.h -- where the tests find the built program, the shipped
// data/ files and their own golden files: the environment variables
// SPFORT_BIN, SPFORT_DATA and SPFORT_TESTDATA, else the build's own paths.
#pragma once

#include <cstdlib>
#include <string>

namespace test_paths {

inline std::string FromEnv(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}
inline std::string SpfortBin() { return FromEnv("SPFORT_BIN", SPFORT_BIN_DEFAULT); }
inline std::string DataDir() { return FromEnv("SPFORT_DATA", SPFORT_DATA_DEFAULT); }
inline std::string TestDataDir() { return FromEnv("SPFORT_TESTDATA", SPFORT_TESTDATA_DEFAULT); }

}  // namespace test_paths
