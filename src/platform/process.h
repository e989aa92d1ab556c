#pragma once

#include <string>
#include <vector>

namespace vellutab {

struct ProcessResult {
  int ExitCode = -1;   // -1 when the program could not start or was ended by a signal
  std::string Output;  // what it wrote to standard output and standard error, interleaved
};

// Runs argv[0], looked up on PATH, with the other words as its arguments (never through a shell),
// with standard input empty, and waits for it to end.
ProcessResult RunProcess(const std::vector<std::string>& argv);

}  // namespace vellutab
