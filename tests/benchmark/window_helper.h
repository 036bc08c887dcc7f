// The benchmark's child process that runs a window: the program's main window, started as the
// program starts it, or an empty Qt window as its floor. It reports on its standard output and
// takes commands on its standard input, one line each:
//
//   out  shown NS          the window has painted for the first time (CLOCK_MONOTONIC, ns)
//   out  serial NS TEXT    label 1006 now shows TEXT
//   in   readers           -> readers COUNT (entries in the reader list)
//   in   connect NAME      selects the reader NAME and presses Connect -> connected MESSAGE
//   in   arm SEED          types SEED and presses BURN SEED once it can be pressed -> armed TEXT
//                          (the button's text afterwards)
//   out  row NS COUNT      a row was added to the log list, which now has COUNT rows
//   in   quit              closes the window
#pragma once

// Runs the window until it is closed; the process's exit code.
int RunWindowHelper(int argc, char** argv, bool emptyWindow);
