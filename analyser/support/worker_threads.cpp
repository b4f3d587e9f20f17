#include "support/worker_threads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <utility>

int WorkerThreads() {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (const char* wanted = std::getenv("QUARNEL_THREADS")) {
    // More threads than a few for each core only cost their stacks.
    const long most = std::min(4L * cores, kMostWorkerThreads);
    const long n = std::strtol(wanted, nullptr, 10);
    if (n >= 1) return static_cast<int>(std::min(n, most));
  }
  return cores;
}

bool TryStartThread(std::thread& thread, std::function<void()> task) {
  try {
    thread = std::thread(std::move(task));
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

SideTask::~SideTask() {
  if (thread_.joinable()) thread_.join();
}

void SideTask::Start() {
  if (!TryStartThread(thread_, [this] { Run(); })) Run();
}

void SideTask::Run() {
  try {
    task_();
  } catch (...) {
    error_ = std::current_exception();
  }
}

void SideTask::Join() {
  if (thread_.joinable()) thread_.join();
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

namespace {

// The first exception of the parts of a call, handed on to the caller once
// every part is done, whichever thread ran the part.
class PartErrors {
 public:
  void Run(const std::function<void(int)>& body, int part) {
    try {
      body(part);
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!first_) first_ = std::current_exception();
    }
  }
  void Rethrow() {
    if (first_) std::rethrow_exception(first_);
  }

 private:
  std::mutex mutex_;
  std::exception_ptr first_;
};

// Threads that wait for the parts of the next call: starting a dozen
// threads for each short pass costs more than the pass on a busy machine.
class PartThreads {
 public:
  // Runs the call on the waiting threads unless they run another one.
  bool TryRun(int parts, const std::function<void(int)>& body) {
    // A call from a part of the one being run, or from another thread
    // meanwhile, finds them busy.
    if (busy_.exchange(true, std::memory_order_acquire)) return false;
    PartErrors errors;
    int onThreads = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      while (static_cast<int>(threads_.size()) < parts - 1) {
        const int part = static_cast<int>(threads_.size()) + 1;
        std::thread thread;
        if (!TryStartThread(thread, [this, part, seen = generation_] { Wait(part, seen); })) break;
        threads_.push_back(std::move(thread));
      }
      onThreads = std::min(parts - 1, static_cast<int>(threads_.size()));
      body_ = &body;
      errors_ = &errors;
      parts_ = onThreads + 1;
      pending_ = onThreads;
      ++generation_;
    }
    wake_.notify_all();
    // Part 0 here, and so the parts no thread could be started for.
    errors.Run(body, 0);
    for (int part = onThreads + 1; part < parts; ++part) errors.Run(body, part);
    {
      std::unique_lock<std::mutex> lock(mutex_);
      done_.wait(lock, [this] { return pending_ == 0; });
      body_ = nullptr;
      errors_ = nullptr;
    }
    busy_.store(false, std::memory_order_release);
    errors.Rethrow();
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
      PartErrors& errors = *errors_;
      lock.unlock();
      errors.Run(body, part);
      lock.lock();
      if (--pending_ == 0) done_.notify_one();
    }
  }

  std::atomic<bool> busy_{false};  // set while a call runs
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::vector<std::thread> threads_;
  const std::function<void(int)>* body_ = nullptr;
  PartErrors* errors_ = nullptr;
  int parts_ = 0;
  int pending_ = 0;
  uint64_t generation_ = 0;
};

// A batch merge runs its passes while the next batch is replayed, and a
// pass may run beside a task of its own: a few sets of waiting threads, so
// that calls at the same time do not each start threads. Made once and
// never taken down: their threads wait until the process ends.
constexpr int kWaitingSets = 4;

PartThreads* Waiting() {
  static PartThreads* sets = new PartThreads[kWaitingSets];
  return sets;
}

}  // namespace

void RunParts(int parts, const std::function<void(int)>& body) {
  for (int set = 0; set < kWaitingSets; ++set) {
    if (Waiting()[set].TryRun(parts, body)) return;
  }
  PartErrors errors;
  std::vector<std::thread> threads;
  int part = 1;
  for (; part < parts; ++part) {
    std::thread thread;
    if (!TryStartThread(thread, [&body, &errors, part] { errors.Run(body, part); })) break;
    threads.push_back(std::move(thread));
  }
  errors.Run(body, 0);
  for (; part < parts; ++part) errors.Run(body, part);
  for (std::thread& t : threads) t.join();
  errors.Rethrow();
}
