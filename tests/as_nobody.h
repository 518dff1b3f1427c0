// as_nobody.h -- a piece of a test run as the user nobody in a forked
// child, what it returns handed back through a pipe. Folder and file
// permissions mean nothing to root, so a test about them that runs as
// root makes its check as nobody.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

struct AsNobodyRun {
  bool ran = false;        // the child was made and became nobody: `body` ran
  bool endedWell = false;  // and the child then exited with 0
  std::string text;        // what `body` returned; where it did not run, why
};

inline AsNobodyRun AsNobody(const std::function<std::string()>& body) {
  constexpr char kRan = 'R', kCouldNot = 'N';
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) return {false, false, "there is no user nobody to become"};
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  int fds[2];
  if (pipe(fds) != 0) return {false, false, std::string("pipe: ") + std::strerror(errno)};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::string result =
        setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0
            ? kCouldNot + std::string("cannot become nobody: ") + std::strerror(errno)
            : kRan + body();
    size_t done = 0;
    while (done < result.size()) {
      const ssize_t n = write(fds[1], result.data() + done, result.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return {false, false, std::string("fork: ") + std::strerror(errno)};
  }
  std::string result;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    result.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  const bool endedWell = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (result.empty()) return {true, false, ""};  // it ended before it said
  return {result[0] == kRan, endedWell, result.substr(1)};
}
