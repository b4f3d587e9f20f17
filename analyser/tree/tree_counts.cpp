/*
 * Holds the run's single tally, made on first use.
 */
#include "tree/tree_counts.h"

TreeCounts& Counts() {
  static TreeCounts counts;
  return counts;
}
