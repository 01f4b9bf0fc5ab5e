#pragma once
// Checks of our own code's invariants: a broken one is a programming error, never bad data
// (bad data returns a Status or Result). A broken check calls the installed handler; the
// default prints the place and the message to standard error and aborts. The tests install
// a handler that throws, so the test that broke an invariant fails and the others run on.
// The checks are always on, so keep the condition cheap; the message is only built when
// the check fails.
//
//   SKIRMISH_ASSERT(layer >= 0 && layer < 32, "a layer is 0..31");

#include <string_view>

namespace skirmish {

// Where in the source a call was made: as a defaulted last parameter it names the caller.
// (std::source_location would do, but clang 14, which clang-tidy runs on, lacks it.)
struct CodePlace {
  constexpr CodePlace(const char* file = __builtin_FILE(), int line = __builtin_LINE()) : file(file), line(line) {}
  const char* file;
  int line;
};

// Must not return (it throws or ends the process); if it does, the process aborts.
using InvariantHandler = void (*)(const char* condition, std::string_view message, CodePlace where);

// Installs `handler` (null: the default) for every thread; returns the previous one.
InvariantHandler setInvariantHandler(InvariantHandler handler);

[[noreturn]] void invariantBroken(const char* condition, std::string_view message, CodePlace where);

}  // namespace skirmish

#define SKIRMISH_ASSERT(condition, message) \
  ((condition) ? static_cast<void>(0)       \
               : ::skirmish::invariantBroken(#condition, (message), ::skirmish::CodePlace(__FILE__, __LINE__)))
