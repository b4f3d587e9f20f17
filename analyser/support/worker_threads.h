#pragma once
// How many threads the parallel phases of a run use, and how they are run:
// a thread that cannot be started leaves its work to the calling thread, so
// that a run on fewer threads gives the same result, and an exception of
// any thread reaches the caller.
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

// The most threads QUARNEL_THREADS can ask for, whatever the cores.
constexpr long kMostWorkerThreads = 1024;

// Every core, or QUARNEL_THREADS where it is set (to 1 or more), at most
// four a core and kMostWorkerThreads.
int WorkerThreads();

// Starts task on thread; false, with thread untouched, when the system
// cannot start one.
bool TryStartThread(std::thread& thread, std::function<void()> task);

// A task run beside the calling thread: on a thread of its own, or at once
// on the calling one where no thread can be started. Join waits for it and
// hands on its exception; the destructor waits for it too.
class SideTask {
 public:
  template <class Task>
  explicit SideTask(Task task) : task_(std::move(task)) {
    Start();
  }
  SideTask(const SideTask&) = delete;
  SideTask& operator=(const SideTask&) = delete;
  ~SideTask();
  void Join();

 private:
  void Start();
  void Run();

  std::function<void()> task_;
  std::thread thread_;
  std::exception_ptr error_;
};

// Runs body(part) once for each of parts 0..parts-1, at once: the calling
// thread and threads kept waiting from one call to the next (parts - 1 of
// them, where they can be started) each take the next part left until none
// is, so that a part runs on whichever of them is on a core, and a call does
// not wait for a kept thread the system has not run since it began. A call
// made while those threads run another one starts threads of its own. The
// first exception of any part reaches the caller once every part is done.
void RunParts(int parts, const std::function<void(int)>& body);

// Runs body(part) for parts 0..parts-1 on the calling thread and threads
// of their own where they can be started (RunParts).
template <class Body>
void OnParts(int parts, const Body& body) {
  if (parts <= 1) {
    body(0);
    return;
  }
  RunParts(parts, [&body](int k) { body(k); });
}

// Runs body(part, item) for items 0..items-1 on parts threads, each taking
// the next item left when it is done with one: for work spread unevenly.
template <class Body>
void OnItemsInTurn(int parts, std::size_t items, const Body& body) {
  std::atomic<std::size_t> next{0};
  OnParts(parts, [&](int part) {
    for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < items;) body(part, i);
  });
}
