/*
 * Holds the one set of limits a run shares and prints counts as its mode shows them.
 */
#include "support/table_limits.h"

#include <cstdio>

TableLimits& Limits() {
  static TableLimits limits;
  return limits;
}

std::string CountText(const TableLimits& limits, int64_t value, int width) {
  char buffer[32];
  if (limits.wideCounts) {
    std::snprintf(buffer, sizeof buffer, "%*lld", width, static_cast<long long>(value));
  } else {
    // A 16-bit count that wrapped to -1 prints as 65535.
    std::snprintf(buffer, sizeof buffer, "%*u", width, static_cast<unsigned>(static_cast<uint16_t>(value)));
  }
  return buffer;
}
