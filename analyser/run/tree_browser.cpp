#include "run/run_phases.h"

void BrowseTree() {}
