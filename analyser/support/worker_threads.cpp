#include "support/worker_threads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <utility>

int WorkerThreads() {
  // Asked for by every pass: the system is asked once.
  static const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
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

// A pause in a loop that looks again at a value another thread will change.
inline void LookAgainSoon() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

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

// Waits until value is no longer old and returns what it became: first
// by looking again and again for a while, since the next call of a run
// mostly comes within that time and a sleeping thread takes long to wake
// on a virtual machine, then asleep. sleepers counts the threads asleep,
// so that a change wakes them only when there are any.
template <class T>
T AwaitChange(const std::atomic<T>& value, T old, std::atomic<int>& sleepers) {
  constexpr auto kLooking = std::chrono::milliseconds(1);
  constexpr int kLooksBetweenClocks = 256;
  const auto until = std::chrono::steady_clock::now() + kLooking;
  for (;;) {
    for (int look = 0; look < kLooksBetweenClocks; ++look) {
      const T now = value.load(std::memory_order_acquire);
      if (now != old) return now;
      LookAgainSoon();
    }
    if (std::chrono::steady_clock::now() >= until) break;
    // Threads of the run that have work (a side task) take the core first.
    std::this_thread::yield();
  }
  for (;;) {
    sleepers.fetch_add(1, std::memory_order_seq_cst);
    T now = value.load(std::memory_order_seq_cst);
    if (now == old) {
      value.wait(old, std::memory_order_seq_cst);
      now = value.load(std::memory_order_acquire);
    }
    sleepers.fetch_sub(1, std::memory_order_relaxed);
    if (now != old) return now;
  }
}

// Wakes the threads that AwaitChange put to sleep on value.
template <class T>
void WakeSleepers(std::atomic<T>& value, const std::atomic<int>& sleepers, bool all) {
  if (sleepers.load(std::memory_order_seq_cst) == 0) return;
  if (all) {
    value.notify_all();
  } else {
    value.notify_one();
  }
}

// Threads that wait for the parts of the next call: starting a dozen
// threads for each short pass costs more than the pass on a busy machine.
// A call is announced by its number. Its parts are claimed one at a time
// by the caller and by the waiting threads that are on a core: a thread
// the system has not run since the call began claims none, and the call
// does not wait for it.
class PartThreads {
 public:
  // Runs the call on the waiting threads unless they run another one.
  bool TryRun(int parts, const std::function<void(int)>& body) {
    // A call from a part of the one being run, or from another thread
    // meanwhile, finds them busy.
    if (parts > kMostParts || busy_.exchange(true, std::memory_order_acquire)) return false;
    const uint64_t call = announced_.load(std::memory_order_relaxed) + 1;
    while (static_cast<int>(threads_.size()) < parts - 1) {
      std::thread thread;
      if (!TryStartThread(thread, [this, seen = announced_.load(std::memory_order_relaxed)] { Wait(seen); })) {
        break;
      }
      threads_.push_back(std::move(thread));
    }
    PartErrors errors;
    body_ = &body;
    errors_ = &errors;
    done_.store(0, std::memory_order_relaxed);
    claims_.store(Claims(call, parts, 0), std::memory_order_release);
    announced_.store(call, std::memory_order_seq_cst);
    WakeSleepers(announced_, sleepingWorkers_, true);
    // The caller claims parts too, and so runs those no thread could be
    // started for.
    RunClaimed(call);
    for (int done = done_.load(std::memory_order_acquire); done != parts;) {
      done = AwaitChange(done_, done, sleepingCaller_);
    }
    busy_.store(false, std::memory_order_release);
    errors.Rethrow();
    return true;
  }

 private:
  static constexpr int kPartBits = 16;
  static constexpr int kMostParts = (1 << kPartBits) - 1;

  // The parts of a call claimed so far, with the call's number and parts,
  // in one word: a claim is made on the call it was read for, or not at all.
  static uint64_t Claims(uint64_t call, int parts, int claimed) {
    return (call & 0xffffffff) << 32 | static_cast<uint64_t>(parts) << kPartBits | static_cast<uint64_t>(claimed);
  }

  // Claims and runs parts of the call until none is left, or another call
  // has begun. A part claimed keeps the call going: its body and errors
  // are the call's until it is done.
  void RunClaimed(uint64_t call) {
    uint64_t claims = claims_.load(std::memory_order_acquire);
    for (;;) {
      const auto parts = static_cast<int>(claims >> kPartBits & kMostParts);
      const auto claimed = static_cast<int>(claims & kMostParts);
      if (claims >> 32 != (call & 0xffffffff) || claimed >= parts) return;
      if (!claims_.compare_exchange_weak(claims, claims + 1, std::memory_order_acq_rel)) continue;
      errors_->Run(*body_, claimed);
      if (done_.fetch_add(1, std::memory_order_seq_cst) + 1 == parts) WakeSleepers(done_, sleepingCaller_, false);
      claims = claims_.load(std::memory_order_acquire);
    }
  }

  void Wait(uint64_t seen) {
    for (;;) {
      seen = AwaitChange(announced_, seen, sleepingWorkers_);
      RunClaimed(seen);
    }
  }

  std::atomic<bool> busy_{false};  // set while a call runs
  std::vector<std::thread> threads_;
  // The number of the last call; its body, errors and claims.
  std::atomic<uint64_t> announced_{0};
  const std::function<void(int)>* body_ = nullptr;
  PartErrors* errors_ = nullptr;
  std::atomic<uint64_t> claims_{0};
  std::atomic<int> done_{0};  // parts of the call done
  std::atomic<int> sleepingWorkers_{0};
  std::atomic<int> sleepingCaller_{0};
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
