/*
 * Holds both run-wide records as function statics, built on first use.
 */
#include "run/run_state.h"

RunSettings& Settings() {
  static RunSettings settings;
  return settings;
}

RunState& State() {
  static RunState state;
  return state;
}
