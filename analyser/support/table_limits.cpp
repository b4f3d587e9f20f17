#include "support/table_limits.h"

#include <cstdio>

TableLimits& Limits() {
  static TableLimits limits;
  return limits;
}

static int64_t WideSum(int64_t a, int64_t b) {
  int64_t sum;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? std::numeric_limits<int64_t>::max() : 0;
  return sum;
}

int64_t RaisedCount(const TableLimits& limits, int64_t count, int64_t by) {
  if (limits.wideCounts) return WideSum(count, by);
  return static_cast<int16_t>(count + by);
}

int64_t SaturatedSum(const TableLimits& limits, int64_t a, int64_t b) {
  if (limits.wideCounts) return WideSum(a, b);
  const int64_t sum = a + b;
  return sum >= 32767 ? 32767 : static_cast<int16_t>(sum);
}

std::string CountText(const TableLimits& limits, int64_t value, int width) {
  char buffer[32];
  if (limits.wideCounts) {
    std::snprintf(buffer, sizeof buffer, "%*lld", width, static_cast<long long>(value));
  } else {
    std::snprintf(buffer, sizeof buffer, "%*u", width, static_cast<unsigned>(static_cast<uint16_t>(value)));
  }
  return buffer;
}
