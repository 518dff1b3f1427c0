// key_decoder_test.cpp -- terminal key sequences through a pipe, decoded
// into the PC's keys, one row per sequence.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace platform {
namespace {

class Pipe {
 public:
  Pipe() { EXPECT_EQ(pipe(fds_), 0); }
  ~Pipe() {
    close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
  }
  int ReadEnd() const { return fds_[0]; }
  void Send(const std::string& bytes) {
    ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }
  void CloseWriteEnd() {
    close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  int fds_[2];
};

// Every key the bytes decode to, with the held-back Esc decided.
std::vector<std::pair<int, int>> Decode(const char* term,
                                        const std::string& bytes) {
  Pipe pipe;
  KeyDecoder decoder(pipe.ReadEnd(), term);
  pipe.Send(bytes);
  std::vector<std::pair<int, int>> keys;
  int64_t now = 1000;
  for (int i = 0; i < 20; ++i) {
    while (std::optional<Key> k = decoder.ReadKey(now))
      keys.emplace_back(k->first, k->second);
    now += decoder.WaitTimeMs();
  }
  return keys;
}

struct KeyCase {
  const char* term;
  const char* bytes;
  std::vector<std::pair<int, int>> keys;
};

TEST(KeyDecoder, SequencesBecomePcKeys) {
  const KeyCase cases[] = {
      {"xterm", "a", {{'a', 0}}},
      {"xterm", "Z ~", {{'Z', 0}, {' ', 0}, {'~', 0}}},
      {"xterm", "\r", {{13, 0}}},
      {"xterm", "\x7f", {{8, 0}}},
      {"xterm", "\x08", {{8, 0}}},
      {"xterm", "\t", {{9, 0}}},
      {"xterm", "\x01\x1a", {{1, 0}, {26, 0}}},
      {"xterm", "\x1b", {{27, 0}}},
      {"xterm", "\x1b[A", {{0, 72}}},
      {"xterm", "\x1bOA", {{0, 72}}},
      {"xterm", "\x1b[B\x1b[C\x1b[D", {{0, 80}, {0, 77}, {0, 75}}},
      {"xterm", "\x1bOP\x1bOQ\x1bOR\x1bOS", {{0, 59}, {0, 60}, {0, 61}, {0, 62}}},
      {"xterm", "\x1b[15~\x1b[17~\x1b[18~", {{0, 63}, {0, 64}, {0, 65}}},
      {"xterm", "\x1b[19~\x1b[20~\x1b[21~", {{0, 66}, {0, 67}, {0, 68}}},
      {"rxvt", "\x1b[11~\x1b[12~", {{0, 59}, {0, 60}}},
      {"linux", "\x1b[[A\x1b[[E", {{0, 59}, {0, 63}}},
      // The sysop's keys on the Linux console, screen/tmux and rxvt.
      {"linux", "\x1b[[C\x1b[[D\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
       {{0, 61}, {0, 62}, {0, 65}, {0, 66}, {0, 67}, {0, 68}}},
      {"linux", "\x1b[1~\x1b[A\x1bx\x1bn", {{0, 71}, {0, 72}, {0, 45}, {0, 49}}},
      {"screen", "\x1bOR\x1bOS\x1b[15~\x1b[18~\x1b[20~\x1b[21~",
       {{0, 61}, {0, 62}, {0, 63}, {0, 65}, {0, 67}, {0, 68}}},
      {"screen", "\x1bOA\x1bOD\x1bx", {{0, 72}, {0, 75}, {0, 45}}},
      {"rxvt", "\x1b[13~\x1b[14~\x1b[15~\x1b[18~\x1b[20~\x1b[21~",
       {{0, 61}, {0, 62}, {0, 63}, {0, 65}, {0, 67}, {0, 68}}},
      {"rxvt", "\x1b[A\x1b[D\x1bn", {{0, 72}, {0, 75}, {0, 49}}},
      {"xterm", "\x1b[H", {{0, 71}}},
      {"xterm", "\x1bOH", {{0, 71}}},
      {"xterm", "\x1b[1~", {{0, 71}}},
      {"screen", "\x1b[1~\x1b[4~", {{0, 71}, {0, 79}}},
      {"rxvt", "\x1b[7~\x1b[8~", {{0, 71}, {0, 79}}},
      {"xterm", "\x1b[F\x1bOF", {{0, 79}, {0, 79}}},
      {"xterm", "\x1b[5~\x1b[6~", {{0, 73}, {0, 81}}},
      {"xterm", "\x1b[2~\x1b[3~", {{0, 82}, {0, 83}}},
      {"xterm", "\x1bn", {{0, 49}}},
      {"xterm", "\x1bx", {{0, 45}}},
      {"xterm", "\x1bX", {{0, 45}}},
      {"xterm", "\x1bq\x1bm", {{0, 16}, {0, 50}}},
      {"xterm", "\xc3\xa9", {{0x82, 0}}},  // é
      {"xterm", "\xe2\x82\xac", {}},        // € has no CP437 byte
      {"xterm", "\x1b[24~\x1b[1;3A", {}},   // F12, Alt-Up
  };
  for (const KeyCase& c : cases)
    EXPECT_EQ(Decode(c.term, c.bytes), c.keys)
        << c.term << " " << testing::PrintToString(std::string(c.bytes));
}

TEST(KeyDecoder, LoneEscWaitsForTheRestOfASequence) {
  Pipe pipe;
  KeyDecoder decoder(pipe.ReadEnd(), "xterm");
  EXPECT_EQ(decoder.MsUntilDecision(0), -1);
  pipe.Send("\x1b");
  EXPECT_FALSE(decoder.ReadKey(1000));
  EXPECT_EQ(decoder.MsUntilDecision(1000), decoder.WaitTimeMs());
  pipe.Send("[A");  // the rest arrived in time: one key
  std::optional<Key> k = decoder.ReadKey(1001);
  ASSERT_TRUE(k);
  EXPECT_EQ(k->second, scan::kUp);

  pipe.Send("\x1b");
  EXPECT_FALSE(decoder.KeyWaiting(2000));
  EXPECT_TRUE(decoder.KeyWaiting(2000 + decoder.WaitTimeMs()));
  k = decoder.ReadKey(2000 + decoder.WaitTimeMs());
  ASSERT_TRUE(k);
  EXPECT_EQ(k->first, 27);
  EXPECT_EQ(decoder.MsUntilDecision(3000), -1);
}

TEST(KeyDecoder, EndOfInputIsNoticed) {
  Pipe pipe;
  KeyDecoder decoder(pipe.ReadEnd(), "xterm");
  pipe.Send("q");
  pipe.CloseWriteEnd();
  EXPECT_EQ(decoder.ReadKey(0)->first, 'q');
  EXPECT_FALSE(decoder.ReadKey(0));
  EXPECT_TRUE(decoder.AtEnd());
}

}  // namespace
}  // namespace platform
