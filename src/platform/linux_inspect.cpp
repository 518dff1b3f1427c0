// linux_inspect.cpp -- the Linux answers to the installation check's
// questions: fstat, ttyname, tcgetattr, the window size, getsockname,
// getpwuid and friends, access() and stat(). Nothing is changed.
#include "platform/inspect.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

// Answers a diagnostic's questions by asking the kernel and the user database, and copies the
// replies into plain structs. DescribeDescriptor checks that a number is open, sorts it by its
// fstat type and passes sockets and terminals to helpers that fill the same DescriptorFacts. A
// failed question leaves a default or an error text, and the rest is still reported. ChooseLines
// uses the GatherLineFacts and PlanLines that LinuxLines::Settle uses, so the report follows the
// rule of a real run without attaching a console.
extern char** environ;

namespace platform {
namespace {

std::string ErrnoText(int err) { return std::strerror(err); }

// What /proc says the descriptor is ("pipe:[1234]", "/dev/pts/3", ...).
std::string ProcLink(int fd) {
  char buf[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  // readlink writes no NUL, so the string is cut to the returned length; a failure gives an empty
  // name.
  ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
}

// The port is stored in network byte order, hence ntohs. The brackets keep an IPv6 address's
// colons apart from the port: ::1 on port 23 becomes "[::1]:23". Other families give an empty
// text.
std::string SocketAddress(const sockaddr_storage& addr) {
  char text[INET6_ADDRSTRLEN] = "";
  if (addr.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
    inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    std::string shown = text;
    shown += ":";
    shown += std::to_string(ntohs(in->sin_port));
    return shown;
  }
  if (addr.ss_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&addr);
    inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
    std::string shown = "[";
    shown += text;
    shown += "]:";
    shown += std::to_string(ntohs(in6->sin6_port));
    return shown;
  }
  if (addr.ss_family == AF_UNIX) {
    const auto* un = reinterpret_cast<const sockaddr_un*>(&addr);
    // An unbound socket returns no path, and an abstract name starts with NUL; both are shown as
    // unnamed.
    return un->sun_path[0] != '\0' ? std::string(un->sun_path) : "unnamed";
  }
  return "";
}

std::string FamilyName(int family) {
  switch (family) {
    case AF_INET: return "IPv4";
    case AF_INET6: return "IPv6";
    case AF_UNIX: return "unix";
    default: return "family " + std::to_string(family);
  }
}

void DescribeSocket(int fd, DescriptorFacts* facts) {
  facts->kind = "socket";
  sockaddr_storage local{};
  socklen_t size = sizeof local;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
    facts->error = "getsockname: " + ErrnoText(errno);
    return;
  }
  facts->family = FamilyName(local.ss_family);
  facts->name = SocketAddress(local);
  sockaddr_storage peer{};
  // getsockname has overwritten size with the local address's length, so it is set back, or a
  // longer peer address would be cut short.
  size = sizeof peer;
  // Having no peer is no error: a listening or unconnected socket is described by its local
  // address alone.
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0 &&
      (peer.ss_family == AF_INET || peer.ss_family == AF_INET6))
    facts->name += " to " + SocketAddress(peer);
}

void DescribeTerminal(int fd, DescriptorFacts* facts) {
  facts->terminal = true;
  facts->controlling = IsControllingTerminal(fd);
  char name[PATH_MAX];
  if (ttyname_r(fd, name, sizeof name) == 0) facts->name = name;
  struct stat st;
  // Majors 136 to 143 are the Unix98 pseudo-terminal slaves, the range IsPtySlave tests too;
  // /dev/pts/3 is major 136, minor 3. The name test below still recognises one when the device
  // number does not.
  const bool pty = fstat(fd, &st) == 0 && (major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143);
  if (pty || facts->name.rfind("/dev/pts/", 0) == 0) {
    facts->kind = "pseudo-terminal";
  } else {
    // A device with modem lines is a serial line; the console and virtual
    // terminals answer TIOCMGET with an error.
    int lines = 0;
    facts->kind = ioctl(fd, TIOCMGET, &lines) == 0 ? "serial device" : "terminal";
  }
  termios mode;
  if (tcgetattr(fd, &mode) == 0) {
    TerminalModes& m = facts->modes;
    // Marks the flags below as the terminal's real settings; when tcgetattr fails they keep their
    // defaults.
    m.read = true;
    m.canonical = (mode.c_lflag & ICANON) != 0;
    m.echo = (mode.c_lflag & ECHO) != 0;
    m.signals = (mode.c_lflag & ISIG) != 0;
    m.crToNl = (mode.c_iflag & ICRNL) != 0;
    m.xon = (mode.c_iflag & IXON) != 0;
    m.xany = (mode.c_iflag & IXANY) != 0;
    m.strip = (mode.c_iflag & ISTRIP) != 0;
    m.post = (mode.c_oflag & OPOST) != 0;
    m.nlToCrNl = (mode.c_oflag & ONLCR) != 0;
  } else {
    facts->error = "tcgetattr: " + ErrnoText(errno);
  }
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0) {
    facts->modes.rows = ws.ws_row;
    facts->modes.cols = ws.ws_col;
  }
}

}  // namespace

ProcessFacts DescribeProcess() {
  ProcessFacts facts;
  // The arguments exactly as the program got them, NUL-separated.
  std::string cmdline;
  const int cmd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (cmd >= 0) {
    char chunk[4096];
    ssize_t got;
    // Read until nothing more comes, since /proc gives no usable size beforehand and the arguments
    // may exceed one chunk.
    while ((got = read(cmd, chunk, sizeof chunk)) > 0)
      cmdline.append(chunk, static_cast<size_t>(got));
    close(cmd);
  }
  // Empty arguments are kept: "a\0\0b\0" gives "a", "" and "b". The closing NUL adds no further
  // entry, because at then equals the size.
  for (size_t at = 0; at < cmdline.size();) {
    size_t end = cmdline.find('\0', at);
    if (end == std::string::npos) end = cmdline.size();
    facts.arguments.push_back(cmdline.substr(at, end - at));
    at = end + 1;
  }
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) facts.programPath.assign(buf, static_cast<size_t>(n));
  if (getcwd(buf, sizeof buf) != nullptr) {
    facts.workingDirectory = buf;
  } else {
    facts.workingDirectory = "(not known: " + ErrnoText(errno) + ")";
  }
  const uid_t uid = getuid();
  const passwd* pw = getpwuid(uid);
  // getpwuid returns storage that a later lookup may overwrite, so the name is copied at once. An
  // id without an entry still shows its number.
  facts.user = (pw != nullptr ? std::string(pw->pw_name) : "no name") + " (" +
               std::to_string(uid) + ")";
  if (geteuid() != uid) facts.user += ", effective " + std::to_string(geteuid());
  const gid_t gid = getgid();
  const group* gr = getgrgid(gid);
  facts.group = (gr != nullptr ? std::string(gr->gr_name) : "no name") + " (" +
                std::to_string(gid) + ")";
  // This open fails when the process has no controlling terminal, and both terminal facts then
  // keep their defaults.
  int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty >= 0) {
    char name[PATH_MAX];
    facts.controllingTerminal = ttyname_r(tty, name, sizeof name) == 0 ? name : "/dev/tty";
    // /dev/tty names itself: the device is found from a standard
    // descriptor that is the same terminal.
    for (int fd = 0; fd <= 2; ++fd)
      if (IsControllingTerminal(fd) && ttyname_r(fd, name, sizeof name) == 0)
        facts.controllingTerminal = name;
    // The same test GatherLineFacts makes before it offers /dev/tty for the sysop: a background
    // process group can be stopped for using its terminal.
    facts.foreground = tcgetpgrp(tty) == getpgrp();
    close(tty);
  }
  return facts;
}

std::vector<std::pair<std::string, std::string>> Environment() {
  std::vector<std::pair<std::string, std::string>> vars;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string entry = *e;
    // Split at the first equals sign, so a value may contain more: "A=b=c" gives "A" and "b=c".
    const size_t eq = entry.find('=');
    if (eq == std::string::npos) {
      vars.emplace_back(entry, "");
    } else {
      vars.emplace_back(entry.substr(0, eq), entry.substr(eq + 1));
    }
  }
  return vars;
}

DescriptorFacts DescribeDescriptor(int fd) {
  DescriptorFacts facts;
  facts.fd = fd;
  const int flags = fcntl(fd, F_GETFL);
  if (flags == -1) return facts;  // closed
  facts.open = true;
  // The access mode is a small number, not separate bits, and O_RDONLY is 0; it must be masked and
  // compared, not tested as a flag.
  const int mode = flags & O_ACCMODE;
  facts.access = mode == O_RDWR ? "read and write" : mode == O_WRONLY ? "write" : "read";
  struct stat st;
  if (fstat(fd, &st) != 0) {
    facts.kind = "unknown";
    facts.error = "fstat: " + ErrnoText(errno);
    return facts;
  }
  if (S_ISSOCK(st.st_mode)) {
    DescribeSocket(fd, &facts);
  } else if (S_ISFIFO(st.st_mode)) {
    facts.kind = "pipe";
    facts.name = ProcLink(fd);
  } else if (S_ISREG(st.st_mode)) {
    facts.kind = "file";
    facts.name = ProcLink(fd);
  } else if (S_ISDIR(st.st_mode)) {
    facts.kind = "directory";
    facts.name = ProcLink(fd);
  } else if (S_ISCHR(st.st_mode)) {
    struct stat null;
    // Compared by device number, so the null device is recognised whatever path it was opened by.
    if (stat("/dev/null", &null) == 0 && null.st_rdev == st.st_rdev) {
      facts.kind = "the null device";
      facts.name = "/dev/null";
    } else if (isatty(fd)) {
      DescribeTerminal(fd, &facts);
    } else {
      facts.kind = "character device";
      facts.name = ProcLink(fd);
    }
  } else {
    facts.kind = "unknown";
    facts.name = ProcLink(fd);
    // The type bits are printed in decimal: a block device, octal 060000, shows as 24576.
    facts.error = "a file of type " + std::to_string(st.st_mode & S_IFMT);
  }
  return facts;
}

LineChoice ChooseLines(const LineRequest& request) {
  LineChoice choice;
  choice.facts = GatherLineFacts(request);
  choice.plan = PlanLines(request, choice.facts);
  using Caller = LinePlan::Caller;
  switch (choice.plan.caller) {
    case Caller::kStdio: choice.callerFd = STDOUT_FILENO; break;
    case Caller::kHandle: choice.callerFd = choice.plan.handle; break;
    // A COM port has no descriptor yet, as LinuxPort::Open opens it later, and a local session has
    // none; callerFd keeps its default.
    default: break;
  }
  choice.telnet = choice.plan.telnet;
  return choice;
}

// An empty result means writable; otherwise it is the reason, which includes a file that does not
// exist. access() judges by the real user id, not the effective one.
std::string FileWritable(const std::string& path) {
  if (access(path.c_str(), W_OK) == 0) return "";
  return ErrnoText(errno);
}

Ownership OwnershipOf(const std::string& path) {
  Ownership o;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return o;
  o.known = true;
  // Keeps the permission, setuid, setgid and sticky bits and drops the file type. The largest text
  // is "7777", which fits the buffer with its NUL.
  o.mode = st.st_mode & 07777;
  char text[8];
  std::snprintf(text, sizeof text, "%o", o.mode);
  o.modeText = text;
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  // A user without an entry is reported as success with found left null, so both are tested. The
  // name lies inside buf and is copied out before buf is freed.
  o.owner = getpwuid_r(st.st_uid, &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr
                ? std::string(found->pw_name)
                : std::to_string(st.st_uid);
  return o;
}

}  // namespace platform
