// linux_paths.cpp -- stat(), access(), statvfs(), getpwuid() and
// /proc/self/exe for the questions of paths.h.
#include "platform/paths.h"

#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {

PathLook LookAtPath(const std::string& path) {
  PathLook look;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    look.loop = errno == ELOOP;
    look.error = std::strerror(errno);
    return look;
  }
  look.found = true;
  look.folder = S_ISDIR(st.st_mode);
  const int enter = look.folder ? X_OK : 0;
  // One question where both answers are yes, as they are for a sound game
  // directory's every file; each on its own otherwise.
  if (access(path.c_str(), R_OK | W_OK | enter) == 0) {
    look.readable = look.writable = true;
  } else {
    look.readable = access(path.c_str(), R_OK | enter) == 0;
    if (access(path.c_str(), W_OK | enter) == 0) {
      look.writable = true;
    } else {
      look.notWritable = std::strerror(errno);
    }
  }
  // A file or folder that may be written is on a mount that may be: the
  // kernel answers EROFS to the question for a read-only one.
  const bool asked = S_ISREG(st.st_mode) || look.folder;
  struct statvfs vfs;
  look.readOnlyMount = !(asked && look.writable) && statvfs(path.c_str(), &vfs) == 0 &&
                       (vfs.f_flag & ST_RDONLY) != 0;
  if (look.readOnlyMount) look.writable = false;
  return look;
}

std::string RunningUser() {
  const uid_t uid = geteuid();
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr)
    return found->pw_name;
  return std::to_string(uid);
}

std::string ProgramFolder() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  const std::string exe(buf, static_cast<size_t>(n));
  const size_t slash = exe.find_last_of('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : exe.substr(0, slash);
}

std::string AbsolutePath(const std::string& path) {
  std::string whole = path;
  if (whole.empty() || whole[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) return path;
    whole = std::string(cwd) + "/" + path;
  }
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= whole.size()) {
    size_t end = whole.find('/', at);
    if (end == std::string::npos) end = whole.size();
    const std::string part = whole.substr(at, end - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

}  // namespace platform
