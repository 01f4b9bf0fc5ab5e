/*
 * Sends a broken invariant to one handler shared by every thread, held in an atomic so one thread
 * can swap it while another reads it.
 */
#include "common/invariant.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace skirmish {

namespace {
void printAndAbort(const char* condition, std::string_view message, CodePlace where) {
  // A string_view need not end in a null, so its length is passed.
  std::fprintf(stderr, "%s:%d: invariant broken (%s): %.*s\n", where.file, where.line, condition,
               static_cast<int>(message.size()), message.data());
  std::abort();
}

std::atomic<InvariantHandler> g_handler{&printAndAbort};
}  // namespace

InvariantHandler setInvariantHandler(InvariantHandler handler) {
  return g_handler.exchange(handler != nullptr ? handler : &printAndAbort);
}

void invariantBroken(const char* condition, std::string_view message, CodePlace where) {
  g_handler.load()(condition, message, where);
  std::abort();
}

}  // namespace skirmish
