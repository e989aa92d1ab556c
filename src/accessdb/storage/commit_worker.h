#pragma once

#include <functional>
#include <memory>

namespace vellutab::accessdb {

// Runs the file work of a commit that returns before its pages are written, one commit at a
// time, so that the next rows are changed in memory while the disk syncs the last group.
class CommitWorker {
 public:
  virtual ~CommitWorker() = default;
  // Starts `work`, which must not throw. The caller has waited for the work started before.
  virtual void Start(std::function<void()> work) = 0;
  // Returns once the started work is done; at once when none is running.
  virtual void Wait() = 0;
};

// A worker with a thread of its own, or nullptr when no thread can be started.
std::unique_ptr<CommitWorker> ThreadCommitWorker();

}  // namespace vellutab::accessdb
