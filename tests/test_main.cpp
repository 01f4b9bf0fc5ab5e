// The main of every test program: a broken invariant throws, so the test that broke it
// fails with the place and the message, and the other tests still run.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "common/invariant.h"

namespace {
void throwBrokenInvariant(const char* condition, std::string_view message, skirmish::CodePlace where) {
  throw std::logic_error(std::string(where.file) + ":" + std::to_string(where.line) + ": invariant broken (" +
                         condition + "): " + std::string(message));
}
}  // namespace

int main(int argc, char** argv) {
  skirmish::setInvariantHandler(&throwBrokenInvariant);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
