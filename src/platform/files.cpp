/*
 * Wraps POSIX calls for the program's file handling, mostly through the Fd guard, so descriptors
 * are closed on every path, exceptions included. The writing helpers retry after EINTR and after
 * short writes. WriteFileAtomic creates its temporary file with O_EXCL, and MoveFileNoReplace
 * creates its target by link or O_EXCL, so neither writes into a file that someone else created at
 * that name meanwhile. Failures come back in one of three forms: a bool, an error text built from
 * errno by IoErrorText, or an Error exception.
 */
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/error.h"

namespace vellutab::files {
namespace {

namespace fs = std::filesystem;

// Closes a descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }
  bool Ok() const { return fd_ >= 0; }
  // Closes now and reports whether the close succeeded (it can report a deferred write error).
  bool Close() {
    // fd_ is cleared first, so the destructor never closes this number a second time, even if
    // close fails.
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // write may take fewer bytes than offered; the rest is sent in later rounds.
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

std::string TempNameBeside(const std::string& path) {
  // Each thread has its own generator, so threads never share its state. The 16 hex digits make a
  // clash with another temporary name unlikely, and O_EXCL at the caller turns a clash into a
  // failure rather than an overwrite.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".tmp%016llx",
                static_cast<unsigned long long>(random()));  // NOLINT(google-runtime-int)
  return path + suffix;
}

// Copies `from` into the descriptor `to_fd`; false on any read or write failure.
bool CopyInto(const std::string& from, int to_fd) {
  Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.Ok()) return false;
  // Takes 64 KiB of stack per call.
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(in.Get(), buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (!WriteAll(to_fd, buffer, static_cast<std::size_t>(got))) return false;
  }
}

}  // namespace

bool FileExists(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link to a regular file counts.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::uint64_t> FileSize(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

std::optional<FileVersion> VersionOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  const auto nanoseconds = [](const timespec& time) {
    // Seconds and nanoseconds are combined into one count since the epoch, so two versions compare
    // with ==.
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
  };
  return FileVersion{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                     static_cast<std::uint64_t>(st.st_size), nanoseconds(st.st_mtim),
                     nanoseconds(st.st_ctim)};
}

std::string IoErrorText(const std::string& path) {
  return std::string(std::strerror(errno)) + " (" + path + ")";
}

std::string CreateOrEmptyFile(const std::string& path) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  // Close is checked because some file systems report a write failure only then; errno at that
  // point names the reason.
  if (!fd.Ok() || !WriteAll(fd.Get(), "\r\n", 2) || !fd.Close()) return IoErrorText(path);
  return {};
}

bool CanWriteFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return false;
    // Without a reader, opening a FIFO for writing would wait; non-blocking, it fails at once.
    Fd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC));
    return fd.Ok();
  }
  // O_EXCL means a file that someone else creates in the meantime is neither opened nor removed
  // below.
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (!fd.Ok()) return false;
  ::unlink(path.c_str());
  return true;
}

bool SamePath(const std::string& a, const std::string& b) {
  // An empty path matches nothing, not even another empty path.
  if (a.empty() || b.empty()) return false;
  std::error_code error;
  const auto canonical_a = fs::weakly_canonical(a, error);
  // When a path cannot be resolved, only identical spellings count as the same file.
  if (error) return a == b;
  const auto canonical_b = fs::weakly_canonical(b, error);
  if (error) return a == b;
  return canonical_a == canonical_b;
}

std::string ReadableFileKind(const std::string& path) {
  // O_NONBLOCK keeps open from waiting on a FIFO; fstat then rejects anything but a regular file.
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.Ok()) return {};
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  char head[20] = {};
  // A single read of at most 20 bytes; a shorter file can only match shorter signatures.
  const ssize_t got = ::read(fd.Get(), head, sizeof head);
  const std::string_view bytes(head, got > 0 ? static_cast<std::size_t>(got) : 0);
  if (bytes.starts_with("\xD0\xCF\x11\xE0") || bytes.starts_with("PK\x03\x04")) {
    return "an Excel workbook";
  }
  // The Access name starts at byte offset 4 and is 15 bytes long, so at least 19 bytes are needed.
  if (bytes.size() >= 19 &&
      (bytes.substr(4, 15) == "Standard Jet DB" || bytes.substr(4, 15) == "Standard ACE DB")) {
    return "an Access database";
  }
  return {};
}

void AppendToFile(const std::string& path, std::string_view bytes) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644));
  if (!fd.Ok()) {
    // ENXIO on a non-blocking write open means a FIFO that nothing reads.
    const bool fifo = errno == ENXIO;
    throw Error("Cannot open file \"" + path + "\". " +
                (fifo ? std::string("Nothing reads from it.") : std::strerror(errno)));
  }
  // Opened without waiting; the writes may wait for a slow reader like any other.
  const int flags = ::fcntl(fd.Get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
  // Loops until every byte is written. An interrupted write is retried, and any other failure
  // raises.
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd.Get(), bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) throw Error("Cannot write file \"" + path + "\". " + std::strerror(errno));
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
}

void ForceDirectories(const std::string& path) {
  std::error_code error;
  fs::create_directories(path, error);
  // Success needs both no error and an actual folder at `path` afterwards.
  if (error || !DirectoryExists(path)) throw Error("Cannot create \"" + path + "\"");
}

std::string ReadWholeFile(const std::string& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.Ok()) throw Error("Cannot open file \"" + path + "\". " + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) throw Error("Cannot read file \"" + path + "\"");
  // The size is a hint: a file that grows or shrinks meanwhile is read to its end all the same.
  std::string content(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)) + 1, '\0');
  std::size_t filled = 0;
  for (;;) {
    // The buffer holds one byte more than the reported size, so a file whose size has not changed
    // ends with a read of 0 and no resize. If the file grew, the buffer doubles: a reported size
    // of 10 gives 11 bytes, and a file grown to 15 fills those 11, doubles to 22, then reads 4
    // more.
    if (filled == content.size()) content.resize(content.size() * 2);
    const ssize_t got = ::read(fd.Get(), content.data() + filled, content.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw Error("Cannot read file \"" + path + "\"");
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  // Drops the unused tail of the buffer.
  content.resize(filled);
  return content;
}

void WriteFileAtomic(const std::string& path, const std::string& content, unsigned mode) {
  struct stat st {};
  // 07777 keeps the setuid, setgid and sticky bits along with the permissions.
  if (::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777U;
  const std::string temp = TempNameBeside(path);
  // The temporary file sits beside the target, so the rename stays within one file system, where
  // it is atomic.
  Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  if (!fd.Ok()) throw Error("Cannot create file \"" + path + "\". " + std::strerror(errno));
  // The umask may have narrowed the mode; the target must keep exactly the bits it had.
  const bool written = ::fchmod(fd.Get(), mode) == 0 &&
                       WriteAll(fd.Get(), content.data(), content.size()) &&
                       ::fsync(fd.Get()) == 0 && fd.Close();
  // The fsync above makes the content durable before the rename makes it visible under the name.
  // errno is copied before unlink can change it, and on every failure the target keeps its old
  // content.
  if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    ::unlink(temp.c_str());
    throw Error("Cannot write file \"" + path + "\". " + reason);
  }
}

void CopyFileReplacing(const std::string& from, const std::string& to) {
  std::error_code error;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
  // The message comes from the std::error_code, not from errno.
  if (error) throw Error("Cannot copy \"" + from + "\" to \"" + to + "\". " + error.message());
}

std::string MoveFileNoReplace(const std::string& from, const std::string& to) {
  // A quick answer for the common case; link below still guards against a target that appears
  // after this test.
  if (::access(to.c_str(), F_OK) == 0) return "File exists (" + to + ")";
  // link() refuses an existing target, so a file that appears meanwhile is never replaced.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return {};
  }
  // EEXIST means the target appeared after the access test.
  if (errno == EEXIST) return IoErrorText(to);
  // Only the cross-device, no-hard-link and unsupported errors fall back to copying; any other
  // error is reported against the source.
  if (errno != EXDEV && errno != EPERM && errno != ENOTSUP) return IoErrorText(from);
  Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (!out.Ok()) return IoErrorText(to);
  // A partly written target is removed, so no half-copied file stays under the new name.
  if (!CopyInto(from, out.Get()) || ::fsync(out.Get()) != 0 || !out.Close()) {
    std::string reason = IoErrorText(to);
    ::unlink(to.c_str());
    return reason;
  }
  // The copy is complete at this point; if the source cannot be deleted, both files exist and the
  // error names the source.
  if (::unlink(from.c_str()) != 0) return IoErrorText(from);
  return {};
}

void DeleteFileQuietly(const std::string& path) {
  ::unlink(path.c_str());
}

}  // namespace vellutab::files
