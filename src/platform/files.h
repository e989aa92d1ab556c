#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// File services with the semantics the program relies on. Paths are UTF-8.
namespace vellutab::files {

bool FileExists(const std::string& path);       // a regular file (or a link to one)
bool DirectoryExists(const std::string& path);  // a directory (or a link to one)

// Size in bytes, or nothing when the file cannot be examined.
std::optional<std::uint64_t> FileSize(const std::string& path);

// What tells one version of a file from another: the file itself (device and inode), its size
// and its modification and status-change times to the nanosecond.
struct FileVersion {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;

  bool operator==(const FileVersion&) const = default;
};
// The version of the file at `path`, or nothing when it cannot be examined.
std::optional<FileVersion> VersionOf(const std::string& path);

// Creates the file, or empties an existing one, by writing one empty line (CR LF). Returns the
// error text when that fails, empty on success.
std::string CreateOrEmptyFile(const std::string& path);

// True when the file could be written: an existing file is opened for appending without writing
// anything, a missing one is created and removed again. Never changes an existing file's content.
// Character devices ("/dev/null") can be written; a FIFO only while something reads it.
bool CanWriteFile(const std::string& path);

// True when `a` and `b` name the same file under any spelling (relative, "./", links); false
// when either is empty.
bool SamePath(const std::string& a, const std::string& b);

// What kind of file the program reads lies at `path` ("an Excel workbook" for compound files and
// ZIP packages, "an Access database"), told by its first bytes; empty for anything else or a file
// that cannot be read.
std::string ReadableFileKind(const std::string& path);

// Appends `bytes` to the file, creating it (mode 0644) when missing. Never waits for a reader of a
// FIFO: none is an error. Raises Error naming the file when it cannot be opened or written.
void AppendToFile(const std::string& path, std::string_view bytes);

// Creates the folder and every missing parent. Raises Error "Cannot create "<path>"" on failure.
void ForceDirectories(const std::string& path);

// Whole content as bytes. Raises Error naming the file when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// Replaces the file's content atomically: writes a temporary file in the same folder, flushes it
// and renames it over `path`. An existing file keeps its permission bits; a new one gets `mode`.
// Raises Error naming the file on failure; the old content is then untouched.
void WriteFileAtomic(const std::string& path, const std::string& content, unsigned mode = 0644);

// Copies `from` to `to`, replacing `to`. Raises Error on failure.
void CopyFileReplacing(const std::string& from, const std::string& to);

// Moves a file without ever replacing an existing target; works across file systems (copy to an
// exclusively created target, then delete the source). Returns the error text, empty on success.
std::string MoveFileNoReplace(const std::string& from, const std::string& to);

// Deletes the file; a failure is ignored.
void DeleteFileQuietly(const std::string& path);

// "<strerror> (<path>)" for the current errno, the wording of the program's I/O errors.
std::string IoErrorText(const std::string& path);

}  // namespace vellutab::files
