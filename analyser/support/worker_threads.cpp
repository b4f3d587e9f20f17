#include "support/worker_threads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>

int WorkerThreads() {
  if (const char* wanted = std::getenv("QUARNEL_THREADS")) {
    const int n = std::atoi(wanted);
    if (n >= 1) return n;
  }
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

namespace {

// Runs part 0 on the calling thread, then wait() for the other parts, also
// when part 0 throws (a test ends the program so): the others must not run
// on with a body that is gone.
template <class Wait>
void RunFirstPartThenWait(const std::function<void(int)>& body, const Wait& wait) {
  try {
    body(0);
  } catch (...) {
    wait();
    throw;
  }
  wait();
}

// Threads that wait for the parts of the next call: starting a dozen
// threads for each short pass costs more than the pass on a busy machine.
class PartThreads {
 public:
  // Runs the call on the waiting threads unless they run another one.
  bool TryRun(int parts, const std::function<void(int)>& body) {
    // A call from a part of the one being run, or from another thread
    // meanwhile, finds them busy.
    if (busy_.exchange(true, std::memory_order_acquire)) return false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      while (static_cast<int>(threads_.size()) < parts - 1) {
        const int part = static_cast<int>(threads_.size()) + 1;
        threads_.emplace_back([this, part, seen = generation_] { Wait(part, seen); });
      }
      body_ = &body;
      parts_ = parts;
      pending_ = parts - 1;
      ++generation_;
    }
    wake_.notify_all();
    RunFirstPartThenWait(body, [this] {
      std::unique_lock<std::mutex> lock(mutex_);
      done_.wait(lock, [this] { return pending_ == 0; });
      body_ = nullptr;
      busy_.store(false, std::memory_order_release);
    });
    return true;
  }

 private:
  void Wait(int part, uint64_t seen) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return generation_ != seen; });
      seen = generation_;
      if (part >= parts_) continue;
      const std::function<void(int)>& body = *body_;
      lock.unlock();
      body(part);
      lock.lock();
      if (--pending_ == 0) done_.notify_one();
    }
  }

  std::atomic<bool> busy_{false};  // set while a call runs
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::vector<std::thread> threads_;
  const std::function<void(int)>* body_ = nullptr;
  int parts_ = 0;
  int pending_ = 0;
  uint64_t generation_ = 0;
};

// Made once and never taken down: its threads wait until the process ends.
PartThreads& Waiting() {
  static PartThreads* threads = new PartThreads;
  return *threads;
}

}  // namespace

void RunParts(int parts, const std::function<void(int)>& body) {
  if (Waiting().TryRun(parts, body)) return;
  std::vector<std::thread> threads;
  for (int k = 1; k < parts; ++k) threads.emplace_back([&body, k] { body(k); });
  RunFirstPartThenWait(body, [&threads] {
    for (std::thread& t : threads) t.join();
  });
}
