// replay_main.cpp -- runs a fuzz target once on every file named on the
// command line, and on every file in each directory named: how the seed
// corpora and the inputs that once crashed a target run as tests in the
// ordinary builds.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

int RunFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 0;
  for (int i = 1; i < argc; ++i) {
    struct stat st;
    if (stat(argv[i], &st) != 0) continue;  // a target with no inputs yet
    if (!S_ISDIR(st.st_mode)) {
      runs += RunFile(argv[i]);
      continue;
    }
    DIR* d = opendir(argv[i]);
    if (d == nullptr) continue;
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      runs += RunFile(std::string(argv[i]) + "/" + e->d_name);
    }
    closedir(d);
  }
  std::printf("%d inputs ran\n", runs);
  return 0;
}
