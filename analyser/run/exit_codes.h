#pragma once
// How a run ends, as the shell sees it. A run that failed says so, so that a
// script can tell; a normal end, a quit and closed input give 0.
constexpr int kExitNormal = 0;
constexpr int kExitGamesFileNotLoaded = 1;
constexpr int kExitCommandLineError = 2;
constexpr int kExitIncomplete = 3;  // a bad move or a full table: the processing-incomplete report
constexpr int kExitTerminated = 4;  // a terminating error, or cycle handling that gave up
constexpr int kExitExportNotWritten = 5;
constexpr int kExitOutOfMemory = 6;  // memory asked for was refused
// Standard output could not be written (full, closed) in a run that would
// have ended with 0; the exports were written all the same.
constexpr int kExitOutputNotWritten = 7;
constexpr int kExitErrorWindow = 999;  // the shell sees 999 mod 256 = 231
