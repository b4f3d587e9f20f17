#pragma once
// How many threads the parallel phases of a run use.
#include <thread>
#include <vector>

// Every core, or QUARNEL_THREADS where it is set (to 1 or more).
int WorkerThreads();

// Runs body(part) for parts 0..parts-1, each on a thread of its own (part 0
// on the calling one).
template <class Body>
void OnParts(int parts, const Body& body) {
  std::vector<std::thread> threads;
  for (int k = 1; k < parts; ++k) threads.emplace_back([&body, k] { body(k); });
  body(0);
  for (std::thread& t : threads) t.join();
}
