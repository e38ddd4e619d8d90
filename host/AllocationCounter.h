// Counts the allocations made through operator new on the thread that
// called start(), until it calls stop().
// The replacement operators live in AllocationCounter.cpp and serve the
// whole program that links them; on Linux that includes the plug-in modules
// it loads, which take operator new from the program. A Windows module
// brings its own allocator, which this counter cannot see.
#pragma once

namespace allocation_counter {
void start();
long stop();  // allocations since start()
}  // namespace allocation_counter
