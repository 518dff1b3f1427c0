// watch_socket.cpp -- the watch socket: the door's listening side, which
// lends its console a watcher's terminal, and the watcher's side, which
// hands its terminal over and waits until it is given back.
#include "platform/watch_socket.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/key_decoder.h"
#include "platform/linux_services.h"
#include "platform/linux_terminal.h"
#include "platform/monotonic_clock.h"
#include "terminal/cp437.h"
#include "terminal/screen_model.h"

namespace platform {
namespace {

constexpr int kBacklog = 4;
constexpr int kMaxPending = kMaxWatchFds - 2;
// A connection must say what it wants within this time.
constexpr int kRequestMs = 5000;
// How long the watcher waits for an answer the door gives at once.
constexpr int kAnswerMs = 5000;
constexpr size_t kMaxPacket = 512;

bool Address(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  if (path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.data(), path.size());
  return true;
}

int Connect(const std::string& path, int* err) {
  sockaddr_un addr;
  if (!Address(path, &addr)) {
    *err = ENAMETOOLONG;
    return -1;
  }
  int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *err = errno;
    return -1;
  }
  int r;
  while ((r = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr)) < 0 &&
         errno == EINTR) {
  }
  if (r < 0) {
    *err = errno;
    close(fd);
    return -1;
  }
  return fd;
}

// One packet, never raising SIGPIPE; a peer that is gone is not an error
// here (it shows on the next read).
void SendPacket(int fd, const std::string& text, int passFd = -1) {
  iovec iov{const_cast<char*>(text.data()), text.size()};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
  if (passFd >= 0) {
    std::memset(control, 0, sizeof control);
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &passFd, sizeof(int));
  }
  while (sendmsg(fd, &msg, MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno == EINTR) {
  }
}

// One packet into *text, and the descriptors that came with it into *fds
// (the caller closes them). The byte count: 0 at the end, -1 with errno.
ssize_t ReceivePacket(int fd, std::string* text, std::vector<int>* fds, int flags) {
  char buf[kMaxPacket];
  iovec iov{buf, sizeof buf};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))];
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  ssize_t n;
  while ((n = recvmsg(fd, &msg, flags | MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
  }
  if (n < 0) return n;
  for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
    size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (size_t i = 0; i < count; ++i) {
      int got;
      std::memcpy(&got, CMSG_DATA(c) + i * sizeof(int), sizeof(int));
      if (fds != nullptr) {
        fds->push_back(got);
      } else {
        close(got);
      }
    }
  }
  text->assign(buf, static_cast<size_t>(n));
  return n;
}

// Waits up to timeoutMs (-1: for ever) for a packet.
ssize_t AwaitPacket(int fd, std::string* text, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  int r;
  while ((r = poll(&p, 1, timeoutMs)) < 0 && errno == EINTR) {
  }
  if (r == 0) {
    errno = ETIMEDOUT;
    return -1;
  }
  return ReceivePacket(fd, text, nullptr, 0);
}

std::string NodeText(int node) { return "Node " + std::to_string(node); }

std::string OtherUserText(int node) {
  return NodeText(node) + " runs as another user: only that user or root may watch it.";
}

// A terminal type as libtermkey may look it up: a plain name, no path.
std::string CleanTermName(const std::string& term) {
  if (term.empty() || term.size() > 64) return "";
  for (char c : term) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
              (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '+';
    if (!ok) return "";
  }
  return term;
}

}  // namespace

std::string WatchSocketName(int node) {
  return "spfort-node" + std::to_string(node) + ".sock";
}

// ---- the door's side --------------------------------------------------------

WatchServer::WatchServer(LinuxConsole* console) : console_(console) {}

WatchServer::~WatchServer() {
  if (watcher_ >= 0) EndWatch("the session has ended");
  for (Pending& p : pending_) close(p.fd);
  pending_.clear();
  if (listen_ >= 0) {
    // Only the socket this door made: a door started since on the same
    // node may have replaced it.
    struct stat st;
    if (lstat(path_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) &&
        st.st_dev == dev_ && st.st_ino == ino_)
      unlink(path_.c_str());
    RemoveAtExit("");
    close(listen_);
  }
}

bool WatchServer::Listen(int node) {
  if (listen_ >= 0) return true;
  node_ = node;
  path_ = WatchSocketName(node);
  sockaddr_un addr;
  if (!Address(path_, &addr)) return false;
  int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  for (int attempt = 0;; ++attempt) {
    // bind() makes the file itself: it never follows a symbolic link, and
    // the mask makes it 0600 from the start.
    mode_t old = umask(0177);
    int r = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    umask(old);
    if (r == 0) break;
    struct stat st;
    if (errno != EADDRINUSE || attempt > 0 || lstat(path_.c_str(), &st) != 0 ||
        !S_ISSOCK(st.st_mode)) {
      close(fd);
      return false;
    }
    int err = 0;
    int probe = Connect(path_, &err);
    if (probe >= 0) {  // a door runs on this node already
      close(probe);
      close(fd);
      return false;
    }
    if (err != ECONNREFUSED || unlink(path_.c_str()) != 0) {
      close(fd);
      return false;
    }
  }
  struct stat st;
  if (lstat(path_.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) ||
      listen(fd, kBacklog) != 0) {
    close(fd);
    return false;
  }
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  listen_ = fd;
  // A signal that ends the door removes the socket too.
  char cwd[256];
  std::string full = getcwd(cwd, sizeof cwd) != nullptr
                         ? std::string(cwd) + "/" + path_ : path_;
  RemoveAtExit(full.c_str());
  return true;
}

void WatchServer::SetInfo(const std::string& caller, int minutesInDoor) {
  caller_ = caller;
  minutes_ = minutesInDoor;
  // A socket deleted by hand is made again, so the door can still be
  // watched (one that another door put in its place is left to it).
  struct stat st;
  if (listen_ >= 0 && lstat(path_.c_str(), &st) != 0 && errno == ENOENT) {
    RemoveAtExit("");
    Close(&listen_);
    Listen(node_);
  }
}

int WatchServer::Fds(int* fds, int room) const {
  int n = 0;
  if (listen_ >= 0 && n < room) fds[n++] = listen_;
  if (watcher_ >= 0 && n < room) fds[n++] = watcher_;
  for (const Pending& p : pending_)
    if (n < room) fds[n++] = p.fd;
  return n;
}

void WatchServer::Close(int* fd) {
  if (*fd >= 0) close(*fd);
  *fd = -1;
}

void WatchServer::Accept() {
  for (;;) {
    int fd = accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;
    }
    ucred cred{};
    socklen_t len = sizeof cred;
    const bool allowed = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 &&
                         (cred.uid == geteuid() || cred.uid == 0);
    if (static_cast<int>(pending_.size()) >= kMaxPending) {
      close(pending_.front().fd);
      pending_.erase(pending_.begin());
    }
    pending_.push_back(Pending{fd, MonotonicMs() + kRequestMs, allowed});
  }
}

// Every answer follows the read of the request: a connection closed with a
// packet unread would reach the watcher as a reset, not as the answer.
void WatchServer::Answer(int fd, bool allowed) {
  std::string text;
  std::vector<int> fds;
  ssize_t n = ReceivePacket(fd, &text, &fds, MSG_DONTWAIT);
  if (n > 0 && !allowed) {
    SendPacket(fd, "E " + OtherUserText(node_));
  } else if (n > 0 && text[0] == 'Q') {
    SendPacket(fd, "I " + std::to_string(node_) + " " + std::to_string(minutes_) +
                       " " + (Watched() ? "1 " : "0 ") + caller_);
  } else if (n > 0 && text[0] == 'W') {
    if (Watched()) {
      SendPacket(fd, "E " + NodeText(node_) + " is already being watched.");
    } else if (fds.size() != 1 || !isatty(fds[0])) {
      SendPacket(fd, "E " + NodeText(node_) + " can only be watched from a terminal.");
    } else {
      const int terminal = fds[0];
      fds.clear();
      std::string term = CleanTermName(text.size() > 2 ? text.substr(2) : "");
      watcher_ = fd;
      fd = -1;
      // A terminal that fails while it is drawn on is given back at once,
      // and the watcher told so.
      if (console_->Lend(terminal, term)) {
        SendPacket(watcher_, "A " + std::to_string(node_));
      } else if (watcher_ >= 0) {
        SendPacket(watcher_, "E " + NodeText(node_) + " could not use this terminal.");
        Close(&watcher_);
      }
    }
  }
  for (int extra : fds) close(extra);
  if (fd >= 0) close(fd);
}

void WatchServer::Service() {
  // The watcher first: one that has just gone must not make the next one,
  // served in the same pass, hear that the node is being watched.
  if (watcher_ >= 0) {
    pollfd p{watcher_, POLLIN, 0};
    if (poll(&p, 1, 0) > 0) {
      std::string text;
      ssize_t n = ReceivePacket(watcher_, &text, nullptr, MSG_DONTWAIT);
      // A watcher that stopped has only shut its sending side: it is told.
      if (n == 0 || (n < 0 && errno != EAGAIN)) {
        console_->GiveBack("the watcher has gone");
        Close(&watcher_);
      }
    }
  }
  if (listen_ >= 0) Accept();
  const int64_t now = MonotonicMs();
  for (size_t i = 0; i < pending_.size();) {
    pollfd p{pending_[i].fd, POLLIN, 0};
    if (poll(&p, 1, 0) > 0) {
      Pending ready = pending_[i];
      pending_.erase(pending_.begin() + static_cast<long>(i));
      Answer(ready.fd, ready.allowed);
    } else if (now > pending_[i].deadlineMs) {
      close(pending_[i].fd);
      pending_.erase(pending_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
}

int WatchServer::RunShell() {
  if (watcher_ < 0) return -1;
  SendPacket(watcher_, "S");
  for (;;) {
    std::string text;
    ssize_t n = AwaitPacket(watcher_, &text, -1);
    if (n <= 0) {
      Close(&watcher_);
      return -1;
    }
    if (text[0] == 's') return std::atoi(text.c_str() + 1);
  }
}

void WatchServer::EndWatch(const std::string& why) {
  if (watcher_ < 0) return;
  SendPacket(watcher_, "D " + why);
  Close(&watcher_);
}

// ---- the watcher's side -----------------------------------------------------

namespace {

volatile sig_atomic_t gWatcherSignal = 0;

extern "C" void NoteSignal(int sig) { gWatcherSignal = sig; }

struct NodeInfo {
  int node = 0;
  int minutes = 0;
  bool watched = false;
  std::string caller;
};

// What node `node`'s door says of itself; false when none answers (no
// socket, a stale one, or another user's: *denied).
bool Query(int node, NodeInfo* info, bool* denied) {
  int err = 0;
  int fd = Connect(WatchSocketName(node), &err);
  *denied = fd < 0 && (err == EACCES || err == EPERM);
  if (fd < 0) return false;
  SendPacket(fd, "Q");
  std::string text;
  ssize_t n = AwaitPacket(fd, &text, kAnswerMs);
  close(fd);
  int watched = 0;
  int used = 0;
  if (n <= 0 || std::sscanf(text.c_str(), "I %d %d %d %n", &info->node,
                            &info->minutes, &watched, &used) < 3 || used == 0)
    return false;
  info->watched = watched != 0;
  info->caller = text.substr(static_cast<size_t>(used));
  return true;
}

// The nodes whose sockets lie in the current directory, by number.
std::vector<int> SocketNodes() {
  std::vector<int> nodes;
  DIR* dir = opendir(".");
  if (dir == nullptr) return nodes;
  while (dirent* e = readdir(dir)) {
    int node = -1, used = 0;
    if (std::sscanf(e->d_name, "spfort-node%d.sock%n", &node, &used) == 1 &&
        node >= 0 && e->d_name[used] == '\0' && WatchSocketName(node) == e->d_name)
      nodes.push_back(node);
  }
  closedir(dir);
  std::sort(nodes.begin(), nodes.end());
  return nodes;
}

// The caller's name as the sysop's terminal shows it: CP437 pictures, so
// no byte of it acts as a control.
std::string Shown(const std::string& cp437) {
  std::string out;
  for (unsigned char b : cp437) out += b == 0 ? std::string(" ") : terminal::Cp437Glyph(b);
  return out;
}

void Say(const std::string& line) {
  std::string text = line + "\n";
  ssize_t ignored = write(STDERR_FILENO, text.data(), text.size());
  (void)ignored;
}

int Watch(int node) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    Say("spfort WATCH shows the door on a terminal: run it on one.");
    return 1;
  }
  int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) tty = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  termios saved;
  const int flags = fcntl(tty, F_GETFL);
  if (tty < 0 || tcgetattr(tty, &saved) != 0 || flags < 0) {
    Say("spfort WATCH cannot use this terminal.");
    return 1;
  }
  int err = 0;
  int conn = Connect(WatchSocketName(node), &err);
  if (conn < 0) {
    if (err == EACCES || err == EPERM) {
      Say(OtherUserText(node));
    } else {
      Say("No door session is running on node " + std::to_string(node) +
          " in this directory.");
    }
    close(tty);
    return 1;
  }

  // While the door has the terminal its keys are the door's (and raw):
  // nothing typed there suspends this process. SIGTERM, and Ctrl-C while
  // the door has not taken the terminal yet, ask the door for it back;
  // SIGHUP means it is gone.
  struct sigaction ignore{}, note{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int sig : {SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE})
    sigaction(sig, &ignore, nullptr);
  note.sa_handler = NoteSignal;
  sigemptyset(&note.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &note, nullptr);

  const char* term = std::getenv("TERM");
  SendPacket(conn, std::string("W ") + (term != nullptr ? term : ""), tty);

  bool attached = false, detached = false, stopping = false;
  std::string why, refusal;
  int64_t stopDeadline = 0;
  for (;;) {
    if (gWatcherSignal == SIGHUP) break;
    if ((gWatcherSignal == SIGTERM || gWatcherSignal == SIGINT) && !stopping) {
      stopping = true;
      stopDeadline = MonotonicMs() + kAnswerMs;
      shutdown(conn, SHUT_WR);  // the door sees the watcher go
    }
    int timeout = -1;
    if (stopping) {
      int64_t left = stopDeadline - MonotonicMs();
      if (left <= 0) break;
      timeout = static_cast<int>(left);
    }
    pollfd p{conn, POLLIN, 0};
    if (poll(&p, 1, timeout) < 0) continue;  // a signal
    if (p.revents == 0) continue;
    std::string text;
    ssize_t n = ReceivePacket(conn, &text, nullptr, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) break;
    switch (text[0]) {
      case 'A':
        attached = true;
        break;
      case 'E':
        refusal = text.substr(text.size() > 2 ? 2 : text.size());
        break;
      case 'D':
        detached = true;
        why = text.substr(text.size() > 2 ? 2 : text.size());
        break;
      case 'S': {
        // The door writes to the terminal without blocking; the shell's
        // programs expect it to block.
        const int doorFlags = fcntl(tty, F_GETFL);
        fcntl(tty, F_SETFL, flags);
        int status = RunShellProcess("");
        if (doorFlags >= 0) fcntl(tty, F_SETFL, doorFlags);
        SendPacket(conn, "s " + std::to_string(status));
        break;
      }
      default:
        break;
    }
  }
  close(conn);
  if (gWatcherSignal == SIGHUP) return 128 + SIGHUP;
  // A door that ended without giving the terminal back (killed) left it
  // raw, perhaps on the alternate screen.
  if (attached && !detached) ResetTerminalScreen(tty);
  tcsetattr(tty, TCSADRAIN, &saved);
  fcntl(tty, F_SETFL, flags);
  close(tty);
  if (!refusal.empty()) {
    Say(Shown(refusal));
    return 1;
  }
  if (!attached) {
    Say("The door on node " + std::to_string(node) + " did not answer.");
    return 1;
  }
  if (detached) {
    Say("No longer watching node " + std::to_string(node) + ": " + Shown(why) + ".");
  } else {
    Say("The door on node " + std::to_string(node) + " has gone.");
  }
  return gWatcherSignal != 0 ? 128 + gWatcherSignal : 0;
}

}  // namespace

int RunWatcher(const std::string& args) {
  size_t from = args.find_first_not_of(' ');
  std::string word = from == std::string::npos ? "" : args.substr(from);
  while (!word.empty() && word.back() == ' ') word.pop_back();
  if (!word.empty()) {
    char* end = nullptr;
    long node = std::strtol(word.c_str(), &end, 10);
    if (*end != '\0' || node < 0 || node > 65535 || word[0] == '-' || word[0] == '+') {
      Say("Usage: spfort WATCH [node]");
      return 2;
    }
    return Watch(static_cast<int>(node));
  }
  std::vector<NodeInfo> running;
  std::vector<int> others;
  for (int node : SocketNodes()) {
    NodeInfo info;
    bool denied = false;
    if (Query(node, &info, &denied) && info.node == node) running.push_back(info);
    if (denied) others.push_back(node);
  }
  for (int node : others) Say(OtherUserText(node));
  if (running.empty()) {
    if (others.empty()) Say("No door session is running in this directory.");
    return 1;
  }
  std::string table = "Node  Minutes  Caller\n";
  for (const NodeInfo& info : running) {
    char line[32];
    std::snprintf(line, sizeof line, "%4d  %7d  ", info.node, info.minutes);
    table += line + Shown(info.caller) + (info.watched ? "  (watched)" : "") + "\n";
  }
  ssize_t ignored = write(STDOUT_FILENO, table.data(), table.size());
  (void)ignored;
  if (running.size() == 1) return Watch(running.front().node);
  return 0;
}

}  // namespace platform
