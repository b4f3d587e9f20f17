#pragma once
// How many threads the parallel phases of a run use.

// Every core, or QUARNEL_THREADS where it is set (to 1 or more).
int WorkerThreads();
