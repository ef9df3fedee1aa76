#pragma once

// For measuring start-up: with ARITH_FIRST_PAINT_EXIT set (to anything but
// empty), the process writes "first paint: N ms" to standard output once the
// first paint of a top-level window has been handled, and exits at once with
// status 0. N counts from ARITH_LAUNCHED_NS, the CLOCK_MONOTONIC time in
// nanoseconds at which the launcher started the process, when that is given,
// or else from the process's start as the kernel records it (to 10 ms).
// Call it once the application object exists; unset, it only reads the variable.
void WatchFirstPaint();
