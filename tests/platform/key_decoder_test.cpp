// key_decoder_test.cpp -- terminal key sequences decoded into the PC's
// keys: each key in each terminal's form under every TERM, cut at every
// are no key; random bytes; and the same through a pipe, with the wait
// for the rest of a sequence.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// A kernel pipe plays the terminal: the decoder reads one end and the test writes to the other.
// The object owns both descriptors, so in a test it is declared before the decoder that uses its
// read end and is destroyed after it.
class Pipe {
 public:
  Pipe() { EXPECT_EQ(pipe(fds_), 0); }
  ~Pipe() {
    close(fds_[0]);
    // The write end is -1 once CloseWriteEnd has run; closing the old number again could hit a
    // descriptor opened since.
    if (fds_[1] >= 0) close(fds_[1]);
  }
  int ReadEnd() const { return fds_[0]; }
  // The strings sent are a few bytes, far below a pipe's capacity, so one write takes them whole
  // although nobody is reading yet.
  void Send(const std::string& bytes) {
    ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }
  // With the only write end gone, a read still gets the bytes left in the pipe and after them 0,
  // the end of input.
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
  // The clock is a plain number that moves only when the loop adds to it, so no test run really
  // waits.
  int64_t now = 1000;
  // Each round takes the keys that are ready and then lets the full wait pass. A lone Esc gives
  // nothing at 1000 and becomes {27, 0} in the second round, at 1000 + WaitTimeMs(). Twenty rounds
  // leave ample room and still bound the loop.
  for (int i = 0; i < 20; ++i) {
    // The write end is still open here, so the loop depends on ReadKey returning nothing, not
    // blocking, when the pipe is empty.
    while (std::optional<Key> k = decoder.ReadKey(now))
      keys.emplace_back(k->first, k->second);
    now += decoder.WaitTimeMs();
  }
  return keys;
}

// A key is a character with 0 after it, or 0 with a scan code after it: 'a' is {97, 0} and the up
// arrow {0, 72}. The bytes are a C string, so a case cannot hold a zero byte.
struct KeyCase {
  const char* term;
  const char* bytes;
  std::vector<std::pair<int, int>> keys;
};

TEST(KeyDecoder, SequencesBecomePcKeys) {
  // A hex escape in C++ swallows every hex digit that follows it, so a new case such as Esc with a
  // letter from a to f needs the literal split in two. An empty key list means the bytes vanish
  // whole: F12 must not leave "24~" behind as typed characters.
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
  // -1 means that nothing is held back, so there is no moment to wake up for.
  EXPECT_EQ(decoder.MsUntilDecision(0), -1);
  pipe.Send("\x1b");
  // This call takes the Esc out of the pipe and starts its wait at 1000; no key comes out, since
  // the Esc may begin a sequence.
  EXPECT_FALSE(decoder.ReadKey(1000));
  EXPECT_EQ(decoder.MsUntilDecision(1000), decoder.WaitTimeMs());
  pipe.Send("[A");  // the rest arrived in time: one key
  std::optional<Key> k = decoder.ReadKey(1001);
  ASSERT_TRUE(k);
  EXPECT_EQ(k->second, scan::kUp);

  pipe.Send("\x1b");
  // This call has to come first: it takes in the Esc at 2000 and so fixes when the wait ends. The
  // next call, exactly one wait later, already counts as late enough.
  EXPECT_FALSE(decoder.KeyWaiting(2000));
  EXPECT_TRUE(decoder.KeyWaiting(2000 + decoder.WaitTimeMs()));
  // KeyWaiting only reported the key, so ReadKey at the same moment must still deliver it.
  k = decoder.ReadKey(2000 + decoder.WaitTimeMs());
  ASSERT_TRUE(k);
  EXPECT_EQ(k->first, 27);
  EXPECT_EQ(decoder.MsUntilDecision(3000), -1);
}

TEST(KeyDecoder, EndOfInputIsNoticed) {
  Pipe pipe;
  KeyDecoder decoder(pipe.ReadEnd(), "xterm");
  pipe.Send("q");
  // The pipe is closed before anything is read, so the 'q' must come out ahead of the end. AtEnd
  // is asked only after a ReadKey that found nothing more.
  pipe.CloseWriteEnd();
  EXPECT_EQ(decoder.ReadKey(0)->first, 'q');
  EXPECT_FALSE(decoder.ReadKey(0));
  EXPECT_TRUE(decoder.AtEnd());
}

using Keys = std::vector<std::pair<int, int>>;

Keys ToPairs(const std::deque<Key>& keys) {
  Keys pairs;
  for (const Key& k : keys) pairs.emplace_back(k.first, k.second);
  return pairs;
}

// The keys of `bytes` fed as two reads, cut before byte `cut`, with what is
// still held decided at the end.
Keys ParseCut(terminal::KeyParser& parser, const std::string& bytes, size_t cut) {
  // The parser has no clock; Flush takes the place of the elapsed wait. For Esc [ A cut at 1, the
  // first Feed holds the Esc, the second completes the up arrow, and Flush has nothing to add. A
  // cut at 0 or at the full length makes one of the reads empty; a larger cut would make substr
  // throw.
  std::deque<Key> out;
  parser.Feed(std::string_view(bytes).substr(0, cut), out);
  parser.Feed(std::string_view(bytes).substr(cut), out);
  parser.Flush(out);
  return ToPairs(out);
}

// One sequence and the single key it must give; the test compares against a list of exactly this
// one key.
struct Form {
  const char* bytes;
  std::pair<int, int> key;
};

// The name is used twice: as a TERM value to build a parser from, and in the failure message.
struct Terminal {
  const char* name;
  std::vector<Form> forms;
};

constexpr std::pair<int, int> kUp{0, 72}, kDown{0, 80}, kLeft{0, 75},
    kRight{0, 77}, kHome{0, 71}, kEnd{0, 79}, kF1{0, 59}, kF2{0, 60},
    kF3{0, 61}, kF4{0, 62}, kF5{0, 63}, kF6{0, 64}, kF7{0, 65}, kF8{0, 66},
    kF9{0, 67}, kF10{0, 68}, kAltX{0, 45}, kAltN{0, 49}, kEscKey{27, 0},
    kBackspace{8, 0}, kEnter{13, 0};

// `own` is a copy, so it can grow and be returned. The shared lists are passed by pointer because
// an initializer_list would copy the vectors themselves.
std::vector<Form> Join(std::vector<Form> own,
                       std::initializer_list<const std::vector<Form>*> more) {
  for (const std::vector<Form>* m : more) own.insert(own.end(), m->begin(), m->end());
  return own;
}

// What each terminal sends for the keys the door uses (cursor keys in
// normal and in application mode where the terminal has both).
const std::vector<Terminal>& Terminals() {
  // These lists must stand above `terminals`, which copies from them when it is first initialized.
  static const std::vector<Form> shared = {
      {"\x1b", kEscKey}, {"\x7f", kBackspace}, {"\x08", kBackspace},
      {"\r", kEnter},    {"\x1bx", kAltX},     {"\x1bX", kAltX},
      {"\x1bn", kAltN},  {"\x1b[17~", kF6},    {"\x1b[18~", kF7},
      {"\x1b[19~", kF8}, {"\x1b[20~", kF9},    {"\x1b[21~", kF10},
  };
  static const std::vector<Form> ansiCursor = {
      {"\x1b[A", kUp}, {"\x1b[B", kDown}, {"\x1b[D", kLeft}, {"\x1b[C", kRight}};
  static const std::vector<Form> appCursor = {
      {"\x1bOA", kUp}, {"\x1bOB", kDown}, {"\x1bOD", kLeft}, {"\x1bOC", kRight}};
  static const std::vector<Terminal> terminals = {
      {"xterm", Join({{"\x1b[H", kHome}, {"\x1bOH", kHome}, {"\x1b[F", kEnd},
                      {"\x1bOF", kEnd}, {"\x1bOP", kF1}, {"\x1bOQ", kF2},
                      {"\x1bOR", kF3}, {"\x1bOS", kF4}, {"\x1b[15~", kF5}},
                     {&shared, &ansiCursor, &appCursor})},
      {"linux", Join({{"\x1b[1~", kHome}, {"\x1b[4~", kEnd}, {"\x1b[[A", kF1},
                      {"\x1b[[B", kF2}, {"\x1b[[C", kF3}, {"\x1b[[D", kF4},
                      {"\x1b[[E", kF5}},
                     {&shared, &ansiCursor})},
      {"rxvt", Join({{"\x1b[7~", kHome}, {"\x1b[8~", kEnd}, {"\x1b[11~", kF1},
                     {"\x1b[12~", kF2}, {"\x1b[13~", kF3}, {"\x1b[14~", kF4},
                     {"\x1b[15~", kF5}},
                    {&shared, &ansiCursor, &appCursor})},
      {"screen", Join({{"\x1b[1~", kHome}, {"\x1b[4~", kEnd}, {"\x1bOP", kF1},
                       {"\x1bOQ", kF2}, {"\x1bOR", kF3}, {"\x1bOS", kF4},
                       {"\x1b[15~", kF5}},
                      {&shared, &ansiCursor, &appCursor})},
      {"tmux", Join({{"\x1b[1~", kHome}, {"\x1b[4~", kEnd}, {"\x1bOP", kF1},
                     {"\x1b[15~", kF5}},
                    {&shared, &ansiCursor, &appCursor})},
      {"vt220", Join({{"\x1b[1~", kHome}, {"\x1b[4~", kEnd}, {"\x1bOP", kF1},
                      {"\x1bOS", kF4}},
                     {&shared, &ansiCursor, &appCursor})},
  };
  return terminals;
}

// Every terminal's keys are known whatever TERM names (a terminal without
// a terminfo entry and none at all included), and a key cut into two
// reads at any byte is still that key.
TEST(KeyParser, EveryTerminalsKeysUnderEveryTermCutAtEveryByte) {
  std::vector<const char*> terms = {"no-such-terminal", "", "sun"};
  for (const Terminal& t : Terminals()) terms.push_back(t.name);
  for (const char* term : terms) {
    // One parser serves all the forms and cuts of a TERM, so bytes left over from one case would
    // spoil the next and be noticed.
    terminal::KeyParser parser(TerminalKeys(term));
    for (const Terminal& t : Terminals())
      for (const Form& f : t.forms) {
        const std::string bytes = f.bytes;
        // The upper bound is included: the five bytes of Esc [ 1 5 ~ are tried with six cuts, 0 to
        // 5.
        for (size_t cut = 0; cut <= bytes.size(); ++cut)
          ASSERT_EQ(ParseCut(parser, bytes, cut), Keys{f.key})
              << "TERM=" << term << ", " << t.name << "'s "
              << testing::PrintToString(bytes) << " cut at " << cut;
      }
  }
}

TEST(KeyParser, TheTerminfoEntryAddsItsOwnSequences) {
  // The sun keys here come from the terminfo database, so the test needs that entry on the
  // machine.
  terminal::KeyParser sun(TerminalKeys("sun")), xterm(TerminalKeys("xterm"));
  // The cut at 3 falls inside the first sequence, after Esc [ 2, and the other two arrive whole in
  // the second read.
  EXPECT_EQ(ParseCut(sun, "\x1b[224z\x1b[214z\x1b[220z", 3), (Keys{kF1, kHome, kEnd}));
  // Without the sun entry the same bytes name no key, and none of them may come out as a
  // character.
  EXPECT_EQ(ParseCut(xterm, "\x1b[224z\x1b[214z\x1b[220z", 3), Keys{});
}

}  // namespace
}  // namespace platform
