#pragma once
// The reports of reading, replay and analysis spoken on the console: text
// as the console writes it, a beep, pauses that wait for Enter where the
// run's pauses wait, the progress bar on standard error, the end of a
// failed run.
#include "support/report_sink.h"

// The one console sink; the run sets it at start-up.
ReportSink& ConsoleReports();
