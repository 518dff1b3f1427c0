// questions.cpp -- the answer routine of the local console.
#include "platform/questions.h"

namespace platform {
namespace {

constexpr unsigned char kEnter = 13, kBackspace = 8;

}  // namespace

Key NextKey(Services& sys) {
  for (;;) {
    if (std::optional<Key> key = sys.console->ReadKey()) return *key;
    sys.clock->WaitForInput(-1);  // nothing is due but the sysop's key
  }
}

std::string Ask(Services& sys, std::string_view prompt) {
  Console& console = *sys.console;
  console.Write(prompt);
  std::string answer;
  for (;;) {
    Key key = NextKey(sys);
    if (key.second != 0 || key.first == 0) continue;  // an extended key
    if (key.first == kEnter) break;
    if (key.first == kBackspace) {
      if (!answer.empty()) {
        answer.pop_back();
        console.Write("\b \b");
      }
      continue;
    }
    if (key.first < 32 || key.first >= 127) continue;
    answer += static_cast<char>(key.first);
    console.Write(std::string(1, static_cast<char>(key.first)));
  }
  console.Write("\r\n");
  return answer;
}

}  // namespace platform
