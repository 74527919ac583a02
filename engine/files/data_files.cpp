/*
 * Moves whole files between memory and disk through POSIX descriptors, and vets the names by which
 * one data file refers to another. Both readFile overloads share one template, which checks the
 * path, opens it, checks the descriptor again and then reads exactly the size it reported.
 * Replacing and appending share one write loop. Failures come back as a result value with a reason
 * in `why`, which is left untouched on success. The only state kept between calls is the counter
 * behind temporary names.
 */
#include "engine/files/data_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

namespace vel::files {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// What a file that is not a regular one is, for messages.
std::string notRegular(mode_t mode) {
  const char* what = S_ISDIR(mode)                    ? "a folder"
                     : S_ISFIFO(mode)                 ? "a named pipe"
                     : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                     : S_ISSOCK(mode)                 ? "a socket"
                     : S_ISLNK(mode)                  ? "a link"
                                                      : "a special file";
  return std::string(what) + ", not a regular file";
}

std::string overLimit(std::uintmax_t size, std::size_t maxBytes) {
  return "a file of " + std::to_string(size) + " bytes, over the limit of " +
         std::to_string(maxBytes) + " bytes";
}

// One status, one open, the reads: a FIFO or a device is refused before it is opened, and the
// opened file is checked again (not blocking: something swapped in since must not be waited on).
template <class Buffer>
Read readInto(const fs::path& file, std::size_t maxBytes, Buffer& out, std::string& why) {
  // Emptied first, so a missing or refused file never leaves the caller with old contents.
  out.clear();
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    const bool missing = errno == ENOENT || errno == ENOTDIR;
    why = missing ? "no such file" : std::strerror(errno);
    return missing ? Read::missing : Read::refused;
  }
  if (!S_ISREG(st.st_mode)) {
    why = notRegular(st.st_mode);
    return Read::refused;
  }
  // The limit is inclusive: with 1 MiB, a file of 1048576 bytes passes and one of 1048577 is
  // refused.
  if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
    why = overLimit(static_cast<std::uintmax_t>(st.st_size), maxBytes);
    return Read::refused;
  }
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    // The file can vanish between the status and the open, so this still counts as missing, not
    // refused.
    const bool missing = errno == ENOENT;
    why = missing ? "no such file" : std::strerror(errno);
    return missing ? Read::missing : Read::refused;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
    why = !S_ISREG(st.st_mode) ? notRegular(st.st_mode)
                               : overLimit(static_cast<std::uintmax_t>(st.st_size), maxBytes);
    ::close(fd);
    return Read::refused;
  }
  // The size comes from the opened descriptor, not the earlier path lookup, and is already known
  // to be within maxBytes.
  out.resize(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  bool ok = true;
  // A read may return fewer bytes than asked, so each one continues at `done`. An interrupted read
  // matches no branch and is simply tried again.
  while (ok && done < out.size()) {
    const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n == 0) {
      ok = false;
      why = "the file is shorter than its size says";
    } else if (errno != EINTR) {
      ok = false;
      why = std::strerror(errno);
    }
  }
  // A file that grew while being read (or a kernel file claiming no size) is refused, not cut.
  char extra = 0;
  ssize_t more = 0;
  // Probes for one byte past the expected end; 0 means the file ended where it should. After an
  // earlier failure the probe is skipped and `more` stays 0, which keeps the first reason.
  while (ok && (more = ::read(fd, &extra, 1)) < 0 && errno == EINTR) {
  }
  if (ok && more != 0) {
    ok = false;
    why = more < 0 ? std::strerror(errno) : "the file is longer than its size says";
  }
  ::close(fd);
  if (!ok) out.clear();
  return ok ? Read::ok : Read::refused;
}

// Loops because a write may take only part of the text: if 4 of 10 bytes go out, the next call
// starts at the fifth. Empty text succeeds without a write.
bool writeAll(int fd, std::string_view text, std::string& why) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure too, since retrying without progress could loop forever.
    if (n <= 0) {
      why = n < 0 ? std::strerror(errno) : "nothing written";
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A name no other writer uses: the process, a counter and the clock.
std::string uniqueSuffix() {
  // Atomic, so threads writing at the same moment get different numbers.
  static std::atomic<unsigned> counter{0};
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++) + "." +
         std::to_string(static_cast<unsigned long long>(now) % 1000000007ULL);
}

}  // namespace

std::size_t sizeLimit(FileKind kind) {
  switch (kind) {
    case FileKind::scene:
      return 8 * kMiB;
    case FileKind::model:
      return 64 * kMiB;
    case FileKind::image:
      return 32 * kMiB;
    case FileKind::font:
      return 32 * kMiB;
    case FileKind::sound:
      return 64 * kMiB;
    case FileKind::config:
      return 1 * kMiB;
    case FileKind::scenario:
      return 4 * kMiB;
    case FileKind::text:
      return 1 * kMiB;
  }
  // Reached only by a value outside the enumerators; it gets the smallest of the limits.
  return 1 * kMiB;
}

Read readFile(const fs::path& file, std::size_t maxBytes, std::string& out, std::string& why) {
  return readInto(file, maxBytes, out, why);
}

Read readFile(const fs::path& file, std::size_t maxBytes, std::vector<unsigned char>& out,
              std::string& why) {
  return readInto(file, maxBytes, out, why);
}

bool checkReference(std::string_view ref, std::string& why) {
  if (ref.empty()) {
    why = "an empty name";
    return false;
  }
  if (ref.find('\0') != std::string_view::npos) {
    why = "a name holding a NUL character";
    return false;
  }
  if (ref.front() == '/') {
    why = "an absolute path, where only a name inside the folder is allowed";
    return false;
  }
  // Compares whole names between slashes: "a/../b" yields "a", then "..", and is refused, while
  // "a..b" passes as a single name.
  for (std::size_t pos = 0; pos <= ref.size();) {
    std::size_t end = ref.find('/', pos);
    if (end == std::string_view::npos) end = ref.size();
    if (ref.substr(pos, end - pos) == "..") {
      why = "a path climbing out with \"..\", where only a name inside the folder is allowed";
      return false;
    }
    pos = end + 1;
  }
  return true;
}

bool resolveInside(const fs::path& folder, std::string_view ref, fs::path& out, std::string& why) {
  out.clear();
  if (!checkReference(ref, why)) return false;
  fs::path file = folder / fs::path(ref);
  std::error_code ec;
  // Only an existing file can have its links resolved. A name not there yet passes on its text
  // alone, leaving the reader to report it missing.
  if (fs::exists(file, ec)) {
    std::error_code rootEc;
    const fs::path real = fs::canonical(file, ec);
    const fs::path root = fs::canonical(folder, rootEc);
    const std::string r = real.string(), f = root.string();
    // A shared prefix is not enough: for the folder /data/a, the path /data/ab/x has 'b' where a
    // slash must follow, so it is outside. The folder itself, as from ".", is refused by the size
    // test. The f.back() case serves the root "/", which already ends in a slash.
    const bool inside = !ec && !rootEc && r.size() > f.size() && r.compare(0, f.size(), f) == 0 &&
                        (f.back() == '/' || r[f.size()] == '/');
    if (!inside) {
      why = "a link leading outside the folder " + folder.string();
      return false;
    }
  }
  out = std::move(file);
  return true;
}

bool replaceFile(const fs::path& file, std::string_view text, std::string& why) {
  const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
  std::error_code ec;
  // The error is not examined here: if the folder is still absent, creating the temporary file
  // fails and gives the reason.
  fs::create_directories(dir, ec);
  std::string tmp;
  int fd = -1;
  // Only a name already taken is worth another try, with a fresh suffix; any other error ends the
  // loop.
  for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
    tmp = file.string() + uniqueSuffix();
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    why = "cannot create a temporary file beside it: " + std::string(std::strerror(errno));
    return false;
  }
  bool ok = writeAll(fd, text, why);
  // Must come before the rename, or a crash could leave the final name pointing at contents that
  // never reached the disk.
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    why = "cannot flush it to the disk: " + std::string(std::strerror(errno));
  }
  // Closes even after a failed write, but an error here must not overwrite the earlier reason.
  if (::close(fd) != 0 && ok) {
    ok = false;
    why = std::strerror(errno);
  }
  // Being in the same folder lets the rename swap the name in one step, so a reader opens either
  // the old file or the complete new one.
  if (ok && ::rename(tmp.c_str(), file.c_str()) != 0) {
    ok = false;
    struct stat st {};
    why = ::lstat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode)
              ? notRegular(st.st_mode)
              : "cannot replace it: " + std::string(std::strerror(errno));
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // The rename itself reaches the disk once the folder is flushed.
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that cannot be opened does not make the call fail, as the new file is already in
  // place.
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

int openForAppend(const fs::path& file, std::string& why) {
  struct stat st {};
  // lstat looks at a link itself rather than its target. A missing file passes, to be created by
  // the open.
  if (::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    why = notRegular(st.st_mode);
    return -1;
  }
  const int fd =
      ::open(file.c_str(),
             O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) {
    // With O_NOFOLLOW, opening a link fails with ELOOP, which is reported in the same words as the
    // check above.
    why = errno == ELOOP ? notRegular(S_IFLNK) : std::strerror(errno);
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {  // swapped in since the check
    why = notRegular(st.st_mode);
    ::close(fd);
    return -1;
  }
  // The caller owns the descriptor and must close it.
  return fd;
}

bool appendToFile(const fs::path& file, std::string_view text, std::string& why) {
  const int fd = openForAppend(file, why);
  if (fd < 0) return false;
  // Unlike a replacement, a failure partway leaves the bytes already appended in the file.
  const bool ok = writeAll(fd, text, why);
  ::close(fd);
  return ok;
}

}  // namespace vel::files
