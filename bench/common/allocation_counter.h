#pragma once
// Every heap allocation of the benchmark process that links this (malloc, calloc, realloc
// and the aligned forms, so operator new and C libraries alike), so a frame's allocations
// can be counted: take `allocations()` before and after.

namespace skirmish::bench {

long allocations();

}  // namespace skirmish::bench
