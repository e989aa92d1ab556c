/*
 * Opens a target with the desktop's default handler by spawning xdg-open with the target as its
 * only argument. It then waits for xdg-open to end and turns an error from spawning, an abnormal
 * end or a non-zero exit into an error text.
 */
#include "platform/shell.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace vellutab {

std::string ShellOpen(const std::string& target) {
  std::string program = "xdg-open";
  std::string argument = target;
  // posix_spawnp needs writable char* words, so the program name and target are copied into local
  // strings.
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int error = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (error != 0) return std::string("Cannot start xdg-open: ") + std::strerror(error);
  // xdg-open hands the target over and ends soon; reap it so no zombie stays behind.
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // An xdg-open ended by a signal has no exit code to report.
  if (!WIFEXITED(status)) return "xdg-open could not open " + target;
  if (WEXITSTATUS(status) != 0) {
    return "xdg-open could not open " + target + " (exit code " +
           std::to_string(WEXITSTATUS(status)) + ")";
  }
  return {};
}

}  // namespace vellutab
