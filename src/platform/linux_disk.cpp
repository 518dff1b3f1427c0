// linux_disk.cpp -- the game's files on a Linux file system: names matched
// part by part without regard to letter case, whole-file replacement through a
// temporary file and rename (through symbolic links, and in place in a folder
// of the BBS's where no new file may be made), and errno turned into the
// error trap's codes.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/linux_services.h"

namespace platform {
namespace {

bool SameIgnoringCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return i == a.size() && b[i] == '\0';
}

// "dir/" and "name" of a path; the directory part is empty for a bare
// name and keeps its trailing slash otherwise.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now, reporting a failure (which can be a late write error).
  int Close() {
    int r = close(fd_);
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

// Writes everything at `offset` (or at the end for offset -1). 0 or errno.
int WriteAllAt(int fd, std::string_view bytes, int64_t offset) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = offset < 0 ? write(fd, bytes.data() + done, bytes.size() - done)
                           : pwrite(fd, bytes.data() + done, bytes.size() - done,
                                    static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

// Reads up to `count` bytes at `offset` (or from where the file is for
// offset -1) into *bytes, fewer at the end of the file. 0 or errno.
int ReadUpTo(int fd, size_t count, int64_t offset, std::string* bytes) {
  std::string data(count, '\0');
  size_t got = 0;
  while (got < count) {
    ssize_t n = offset < 0 ? read(fd, data.data() + got, count - got)
                           : pread(fd, data.data() + got, count - got,
                                   static_cast<off_t>(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  data.resize(got);
  *bytes = std::move(data);
  return 0;
}

// The permissions a newly created file gets under the current umask.
mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The file a path stands for, its symbolic links followed: a link the
// sysop made (a bulletin in the BBS's text folder) is written through, so
// the link stays and the file it points to changes. A link to nothing yet
// gives the path it names. *st is the status of the file reached, when
// *exists. 0 or errno (ELOOP for a circle of links).
int FollowLinks(const std::string& path, std::string* target, struct stat* st,
                bool* exists) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    *exists = lstat(current.c_str(), st) == 0;
    if (!*exists || !S_ISLNK(st->st_mode)) {
      *target = current;
      return 0;
    }
    std::string link(static_cast<size_t>(st->st_size > 0 ? st->st_size : 255) + 1, '\0');
    ssize_t n = readlink(current.c_str(), link.data(), link.size());
    if (n < 0) return errno;
    if (static_cast<size_t>(n) >= link.size()) return ENAMETOOLONG;  // grew meanwhile
    link.resize(static_cast<size_t>(n));
    if (link.empty()) return ENOENT;
    current = link[0] == '/' ? link : SplitPath(current).first + link;
  }
  return ELOOP;
}

// Whether the regular file `path` (of status `st`) holds exactly `bytes`:
// then a replace has nothing to write, and makes no new file. `durable`:
// the bytes are flushed to the disk as a replace's would be (nothing to
// write when they are there already); false when that fails, so the
// replace is made and reports its own error.
bool HoldsAlready(const std::string& path, const struct stat& st, std::string_view bytes,
                  bool durable) {
  if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) != bytes.size()) return false;
  // Not through a link swapped in since, and never waiting on a FIFO.
  Fd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return false;
  struct stat now;
  if (fstat(fd.get(), &now) != 0) return false;
  if (!S_ISREG(now.st_mode) || now.st_size != st.st_size) return false;
  std::string present;
  if (ReadUpTo(fd.get(), bytes.size(), 0, &present) != 0 || present != bytes) return false;
  return !durable || fsync(fd.get()) == 0;
}

// Whether the folder ("" for the current one) is the game directory.
bool InGameDirectory(const std::string& dir) {
  char* here = realpath(".", nullptr);
  char* there = realpath(dir.empty() ? "." : dir.c_str(), nullptr);
  const bool same = here != nullptr && there != nullptr &&
                    std::string(here) == std::string(there);
  std::free(here);
  std::free(there);
  return same;
}

// The new contents in a new file beside the old one, renamed over it, so a
// failure never leaves half a file; `durable`: the new bytes reach the
// disk before the rename (the rename itself does with its folder, which
// the caller flushes). `old` is the
// old file's status, or null when there is none. 0 or errno.
int ReplaceByRename(const std::string& target, const std::string& dir,
                    const std::string& base, const struct stat* old,
                    std::string_view bytes, bool durable) {
  std::string temp = dir + "." + base + ".XXXXXX";
  Fd fd(mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0) return errno;
  // Readers of the old file (a BBS showing a bulletin) keep their access:
  // its group where the door may give it (else the door's own), and its
  // permissions.
  if (old != nullptr) {
    [[maybe_unused]] const int grouped =
        fchown(fd.get(), static_cast<uid_t>(-1), old->st_gid);
  }
  int err = fchmod(fd.get(), old != nullptr ? (old->st_mode & 07777) : NewFileMode()) == 0
                ? 0
                : errno;
  if (err == 0) err = WriteAllAt(fd.get(), bytes, -1);
  if (err == 0 && durable && fsync(fd.get()) != 0) err = errno;
  if (fd.Close() != 0 && err == 0) err = errno;
  if (err == 0 && rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    unlink(temp.c_str());
    return err;
  }
  return 0;
}

// The folder's entries (a rename in it) on the disk.
void FlushFolder(const std::string& dir) {
  Fd dirFd(open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.get() >= 0) fsync(dirFd.get());
}

// The new contents written over the old file, which keeps its inode, owner
// and permissions; cut to the new length afterwards, so a reader meanwhile
// sees no empty file; `durable`: on the disk before the return. 0 or errno.
int WriteInPlace(const std::string& target, std::string_view bytes, bool durable) {
  Fd fd(open(target.c_str(), O_WRONLY | O_CLOEXEC));
  if (fd.get() < 0) return errno;
  int err = WriteAllAt(fd.get(), bytes, 0);
  if (err == 0 && ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0) err = errno;
  if (err == 0 && durable && fsync(fd.get()) != 0) err = errno;
  if (fd.Close() != 0 && err == 0) err = errno;
  return err;
}

}  // namespace

int LinuxDisk::ErrorCode(int err) {
  switch (err) {
    case 0:
      return fileerr::kOk;
    case ENOENT:
      return fileerr::kNotFound;
    case EEXIST:
      return fileerr::kFileExists;
    case ENOSPC:
    case EDQUOT:
      return fileerr::kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
      return fileerr::kDenied;
    case ENOTDIR:
      return fileerr::kPathNotFound;
    case EIO:
      return fileerr::kIoError;
    case ENAMETOOLONG:
    case EINVAL:
      return fileerr::kBadName;
    default:
      return fileerr::kAccess;
  }
}

std::optional<std::string> LinuxDisk::Find(const std::string& name) {
  if (name.empty()) return std::nullopt;
  struct stat st;
  if (stat(name.c_str(), &st) == 0) return name;
  return Match(name);
}

std::optional<std::string> LinuxDisk::Match(const std::string& name) {
  if (name.empty()) return std::nullopt;
  struct stat st;
  // Each component in turn: as written when it exists, else the entry of
  // its directory that matches without regard to case (BBSes write
  // DOOR.SYS, door.sys and Door.Sys, and node folders Node1 or NODE1).
  std::string found = name[0] == '/' ? "/" : "";
  size_t at = found.size();
  bool asWritten = true;  // every component so far as written
  while (at < name.size()) {
    size_t slash = name.find('/', at);
    if (slash == std::string::npos) slash = name.size();
    const std::string part = name.substr(at, slash - at);
    at = slash + 1;
    if (part.empty()) continue;  // a doubled or trailing slash
    std::string next = found + part;
    // The last component after the others as written is the whole name,
    // which the caller found missing.
    const bool missing = asWritten && slash == name.size();
    if (part != "." && part != ".." && (missing || stat(next.c_str(), &st) != 0)) {
      asWritten = false;
      DIR* d = opendir(found.empty() ? "." : found.c_str());
      if (d == nullptr) return std::nullopt;
      bool matched = false;
      while (dirent* e = readdir(d)) {
        if (SameIgnoringCase(part, e->d_name)) {
          next = found + e->d_name;
          matched = true;
          break;
        }
      }
      closedir(d);
      if (!matched) return std::nullopt;
    }
    found = next;
    if (at <= name.size()) found += '/';
  }
  if (!found.empty() && found.back() == '/' && name.back() != '/') found.pop_back();
  return stat(found.c_str(), &st) == 0 ? std::optional<std::string>(found) : std::nullopt;
}

template <typename Op>
int LinuxDisk::AsFound(const std::string& name, Op op) {
  const int err = op(name);
  if (err != ENOENT && err != ENOTDIR) return err;
  const std::optional<std::string> found = Match(name);
  return found && *found != name ? op(*found) : err;
}

int LinuxDisk::OpenFound(const std::string& name, int flags, int* fd) {
  const int create = flags & O_CREAT;
  int err = AsFound(name, [&](const std::string& path) {
    *fd = open(path.c_str(), flags & ~O_CREAT, 0666);
    return *fd >= 0 ? 0 : errno;
  });
  if (err == ENOENT && create != 0) {
    *fd = open(name.c_str(), flags, 0666);
    err = *fd >= 0 ? 0 : errno;
  }
  return err;
}

int LinuxDisk::Read(const std::string& name, std::string* bytes) {
  int opened = -1;
  if (int err = OpenFound(name, O_RDONLY | O_CLOEXEC, &opened)) return ErrorCode(err);
  Fd fd(opened);
  std::string data;
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrorCode(errno);
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  *bytes = std::move(data);
  return fileerr::kOk;
}

int LinuxDisk::ReadRegular(const std::string& name, size_t limit, std::string* bytes,
                           bool* regular) {
  *regular = false;
  struct stat st;
  if (lstat(name.c_str(), &st) != 0) return ErrorCode(errno);
  if (!S_ISREG(st.st_mode)) return fileerr::kOk;  // not even opened
  // Swapped for something else since: a link is not followed, a FIFO
  // does not block the open, and the open file is looked at again.
  Fd fd(open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return errno == ELOOP ? fileerr::kOk : ErrorCode(errno);
  if (fstat(fd.get(), &st) != 0) return ErrorCode(errno);
  if (!S_ISREG(st.st_mode)) return fileerr::kOk;
  *regular = true;
  const int err = ReadUpTo(fd.get(), limit + 1, -1, bytes);
  return err != 0 ? ErrorCode(err) : fileerr::kOk;
}

int LinuxDisk::Replace(const std::string& name, std::string_view bytes) {
  return ReplaceFile(name, bytes, true);
}

int LinuxDisk::Rewrite(const std::string& name, std::string_view bytes) {
  return ReplaceFile(name, bytes, false);
}

int LinuxDisk::ReplaceFile(const std::string& name, std::string_view bytes, bool durable) {
  std::string target;
  struct stat st;
  bool existed = false;
  if (int err = FollowLinks(name, &target, &st, &existed)) return ErrorCode(err);
  if (!existed && target == name) {
    // Not there as written: the file of another letter case, if any.
    if (const std::optional<std::string> found = Match(name))
      if (int err = FollowLinks(*found, &target, &st, &existed)) return ErrorCode(err);
  }
  auto [dir, base] = SplitPath(target);
  if (base.empty()) return fileerr::kBadName;
  if (existed && S_ISDIR(st.st_mode)) return ErrorCode(EISDIR);
  // The file holds these bytes already (a bulletin made again from an
  // unchanged list): nothing is written, no new file made, its time stays.
  if (existed && HoldsAlready(target, st, bytes, durable)) return fileerr::kOk;

  int err = ReplaceByRename(target, dir, base, existed ? &st : nullptr, bytes, durable);
  if (err == 0 && durable) {
    if (deferFolderFlush_)
      unflushedFolders_.insert(dir);
    else
      FlushFolder(dir);
  }
  // A folder of the BBS's where the door may not make a file (a bulletin
  // in its text folder) still lets it write a file it may write: in place.
  // The game's own files are only ever renamed into place.
  if ((err == EACCES || err == EPERM) && existed && S_ISREG(st.st_mode) &&
      !InGameDirectory(dir))
    err = WriteInPlace(target, bytes, durable);
  return ErrorCode(err);
}

void LinuxDisk::DeferFolderFlush(bool on) {
  deferFolderFlush_ = on;
  if (on) return;
  for (const std::string& dir : unflushedFolders_) FlushFolder(dir);
  unflushedFolders_.clear();
}

int LinuxDisk::Append(const std::string& name, std::string_view bytes) {
  int opened = -1;
  if (int err = OpenFound(name, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, &opened))
    return ErrorCode(err);
  Fd fd(opened);
  int err = WriteAllAt(fd.get(), bytes, -1);
  if (fd.Close() != 0 && err == 0) err = errno;
  return ErrorCode(err);
}

int LinuxDisk::Size(const std::string& name, int64_t* size) {
  struct stat st;
  if (int err = AsFound(name, [&](const std::string& path) {
        return stat(path.c_str(), &st) == 0 ? 0 : errno;
      }))
    return ErrorCode(err);
  if (S_ISDIR(st.st_mode)) return ErrorCode(EISDIR);
  *size = static_cast<int64_t>(st.st_size);
  return fileerr::kOk;
}

int LinuxDisk::ReadAt(const std::string& name, int64_t offset, size_t count,
                      std::string* bytes) {
  if (offset < 0) return ErrorCode(EINVAL);
  int opened = -1;
  if (int err = OpenFound(name, O_RDONLY | O_CLOEXEC, &opened)) return ErrorCode(err);
  Fd fd(opened);
  const int err = ReadUpTo(fd.get(), count, offset, bytes);
  return err != 0 ? ErrorCode(err) : fileerr::kOk;
}

int LinuxDisk::WriteAt(const std::string& name, int64_t offset,
                       std::string_view bytes) {
  if (offset < 0) return ErrorCode(EINVAL);
  int opened = -1;
  if (int err = OpenFound(name, O_WRONLY | O_CREAT | O_CLOEXEC, &opened)) return ErrorCode(err);
  Fd fd(opened);
  int err = WriteAllAt(fd.get(), bytes, offset);
  if (fd.Close() != 0 && err == 0) err = errno;
  return ErrorCode(err);
}

int LinuxDisk::Remove(const std::string& name) {
  const int err = AsFound(name, [](const std::string& path) {
    return unlink(path.c_str()) == 0 ? 0 : errno;
  });
  return err == ENOENT ? fileerr::kOk : ErrorCode(err);
}

int LinuxDisk::CreateNew(const std::string& name, std::string_view bytes,
                         bool ownerOnly) {
  Fd fd(open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
             ownerOnly ? 0600 : 0666));
  if (fd.get() < 0) return ErrorCode(errno);
  int err = WriteAllAt(fd.get(), bytes, -1);
  if (err == 0 && fsync(fd.get()) != 0) err = errno;
  if (fd.Close() != 0 && err == 0) err = errno;
  // Half a file never stays behind under the name.
  if (err != 0) unlink(name.c_str());
  return ErrorCode(err);
}

int LinuxDisk::List(const std::string& dir, std::vector<std::string>* names) {
  DIR* d = nullptr;
  if (int err = AsFound(dir.empty() ? "." : dir, [&](const std::string& path) {
        d = opendir(path.c_str());
        return d != nullptr ? 0 : errno;
      }))
    return ErrorCode(err);
  names->clear();
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names->push_back(name);
  }
  closedir(d);
  return fileerr::kOk;
}

int LinuxDisk::MakeDirectory(const std::string& dir) {
  std::string path = dir;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) == 0) return fileerr::kOk;
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0)
    if (int code = MakeDirectory(path.substr(0, slash))) return code;
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return ErrorCode(errno);
  return fileerr::kOk;
}

int LinuxDisk::Age(const std::string& name, int64_t* seconds) {
  struct stat st;
  if (int err = AsFound(name, [&](const std::string& path) {
        return stat(path.c_str(), &st) == 0 ? 0 : errno;
      }))
    return ErrorCode(err);
  // time() reads the kernel's coarse clock, which may still stand a tick
  // behind the fine-grained stamp a file just written carries: measured
  // against it, a fresh file would be -1 s old. The precise clock never is
  // behind; a stamp in the future (a file copied from a clock ahead of
  // ours) counts as just made.
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  const int64_t nanos = (static_cast<int64_t>(now.tv_sec) - st.st_mtim.tv_sec) * 1000000000 +
                        (now.tv_nsec - st.st_mtim.tv_nsec);
  *seconds = nanos > 0 ? nanos / 1000000000 : 0;
  return fileerr::kOk;
}

std::string LinuxDisk::FullPath(const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  char* here = realpath(".", nullptr);
  std::string full = here != nullptr ? std::string(here) + "/" + name : name;
  std::free(here);
  return full;
}

}  // namespace platform
