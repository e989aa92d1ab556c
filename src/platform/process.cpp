/*
 * Runs an external program without a shell and collects its exit code and everything it printed.
 * The argument words are copied into writable buffers for posix_spawnp. Standard input comes from
 * /dev/null, and standard output and standard error share the write end of one pipe. The parent
 * then reads that pipe until end of file, and only after that reaps the child with waitpid.
 */
#include "platform/process.h"

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace vellutab {

ProcessResult RunProcess(const std::vector<std::string>& argv) {
  ProcessResult result;
  if (argv.empty()) return result;
  // posix_spawnp takes non-const char* arguments, so the words are copied and the pointers
  // pointing into that copy must stay valid until the spawn returns.
  std::vector<std::string> words = argv;
  std::vector<char*> pointers;
  pointers.reserve(words.size() + 1);
  for (std::string& word : words)
    pointers.push_back(word.data());
  pointers.push_back(nullptr);

  std::array<int, 2> pipe_ends{};
  // Both pipe ends close on exec, so only the dup2 copies on descriptors 1 and 2 reach the child.
  if (::pipe2(pipe_ends.data(), O_CLOEXEC) != 0) {
    result.Output = std::strerror(errno);
    return result;
  }
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
  ::posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 2);
  pid_t pid = 0;
  const int error = ::posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  if (error != 0) {
    ::close(pipe_ends[0]);
    result.Output = "Cannot start " + argv[0] + ": " + std::strerror(error);
    return result;
  }
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t got = ::read(pipe_ends[0], buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    // Zero means every writer has closed the pipe; any other error also ends the collection.
    if (got <= 0) break;
    result.Output.append(buffer.data(), static_cast<std::size_t>(got));
  }
  ::close(pipe_ends[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal leaves ExitCode at its default of -1.
  if (WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
  return result;
}

}  // namespace vellutab
