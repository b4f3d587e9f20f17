#include "support/worker_threads.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

int WorkerThreads() {
  if (const char* wanted = std::getenv("QUARNEL_THREADS")) {
    const int n = std::atoi(wanted);
    if (n >= 1) return n;
  }
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}
