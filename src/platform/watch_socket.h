// watch_socket.h -- `spfort WATCH`: the sysop's screen for a door that runs
// without a terminal. Such a door listens on a Unix-domain socket in the
// game directory, spfort-node<N>.sock (mode 0600); a watcher connects,
// shows that it is the door's own user or root (SO_PEERCRED), and hands
// over its terminal (SCM_RIGHTS, see unix(7)), which the door's console
// then uses as the local screen until it gives it back.
//
// The packets (SOCK_SEQPACKET, one message each, text):
//   watcher -> door   "Q"            who is on? (answered, then closed)
//                     "W <term>"     with the terminal: watch
//                     "s <status>"   the shell the door asked for ended
//   door -> watcher   "I <node> <minutes> <watched 0/1> <caller>"
//                     "A <node>"     attached: the door draws the screen
//                     "S"            run the sysop's shell here, answer "s"
//                     "D <why>"      detached: the terminal is back
//                     "E <text>"     refused, a line for the sysop
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class LinuxConsole;

constexpr int kMaxWatchFds = 6;  // listening socket, watcher, pending ones

// "spfort-node2.sock"
std::string WatchSocketName(int node);

// The door's side. Everything here but RunShell returns at once: the
// socket's descriptors are waited on with the door's other inputs.
class WatchServer {
 public:
  explicit WatchServer(LinuxConsole* console);
  ~WatchServer();  // the watcher told, the socket removed
  WatchServer(const WatchServer&) = delete;
  WatchServer& operator=(const WatchServer&) = delete;

  // Makes the socket in the current directory. A socket that a door left
  // behind (it refuses connections) is replaced; anything else of that name
  // (a live door's socket, a file, a symbolic link) is left alone and
  // false returned.
  bool Listen(int node);
  void SetInfo(const std::string& caller, int minutesInDoor);
  // The descriptors to wait on for input (at most `room`); their count.
  int Fds(int* fds, int room) const;
  // Accepts and answers connections, hands a watcher's terminal to the
  // console, and notices a watcher that has gone.
  void Service();
  bool Watched() const { return watcher_ >= 0; }
  // Asks the watcher to run the sysop's shell and waits until it has; the
  // exit status, or -1 when the watcher went away meanwhile.
  int RunShell();
  // The console gave the terminal back: the watcher is told why.
  void EndWatch(const std::string& why);

 private:
  struct Pending {
    int fd;
    int64_t deadlineMs;
    bool allowed;  // the door's own user or root
  };
  void Accept();
  void Answer(int fd, bool allowed);  // a pending connection's first packet
  void Close(int* fd);

  LinuxConsole* console_;
  int node_ = 0;
  int listen_ = -1;
  int watcher_ = -1;
  std::vector<Pending> pending_;
  std::string path_;
  uint64_t dev_ = 0, ino_ = 0;  // the socket file made, to remove only it
  std::string caller_;
  int minutes_ = 0;
};

// `spfort WATCH [N]` with what follows WATCH on the command line: lists the
// running nodes, or watches node N (or the only one) on this terminal until
// the door gives it back. The program's exit code.
int RunWatcher(const std::string& args);

}  // namespace platform
