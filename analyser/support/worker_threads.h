#pragma once
// How many threads the parallel phases of a run use.
#include <functional>
#include <thread>
#include <vector>

// Every core, or QUARNEL_THREADS where it is set (to 1 or more).
int WorkerThreads();

// Runs body(part) for parts 0..parts-1 at once, part 0 on the calling
// thread and each other one on a thread kept waiting from one call to the
// next; a call made while those threads run another one starts threads of
// its own. An exception of part 0 reaches the caller once the other parts
// are done.
void RunParts(int parts, const std::function<void(int)>& body);

// Runs body(part) for parts 0..parts-1, each on a thread of its own (part 0
// on the calling one).
template <class Body>
void OnParts(int parts, const Body& body) {
  if (parts <= 1) {
    body(0);
    return;
  }
  RunParts(parts, [&body](int k) { body(k); });
}
