#include "accessdb/storage/commit_worker.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace vellutab::accessdb {

namespace {

class ThreadWorker : public CommitWorker {
 public:
  ThreadWorker() : thread_([this] { Serve(); }) {}
  ~ThreadWorker() override {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  ThreadWorker(const ThreadWorker&) = delete;
  ThreadWorker& operator=(const ThreadWorker&) = delete;

  void Start(std::function<void()> work) override {
    {
      const std::lock_guard lock(mutex_);
      work_ = std::move(work);
      busy_ = true;
    }
    changed_.notify_all();
  }

  void Wait() override {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
  }

 private:
  void Serve() {
    std::unique_lock lock(mutex_);
    while (true) {
      changed_.wait(lock, [this] { return stopping_ || work_; });
      if (!work_) return;  // stopping with nothing left to do
      std::function<void()> work = std::exchange(work_, nullptr);
      lock.unlock();
      work();
      lock.lock();
      busy_ = false;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> work_;  // started, not yet taken up by the thread
  bool busy_ = false;           // from Start until the work is done
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once everything it uses exists
};

}  // namespace

std::unique_ptr<CommitWorker> ThreadCommitWorker() {
  try {
    return std::make_unique<ThreadWorker>();
  } catch (const std::system_error&) {
    return nullptr;
  }
}

}  // namespace vellutab::accessdb
