// A run's memory as a starting program hands it down: a shared-memory file the test maps too,
// its descriptor inherited by the programs the test starts (named in `variable()`), so that a
// test can set up the screen a program finds, or watch the screen while the program runs.
#pragma once

#include <string>
#include <utility>

#include "console/run_memory.h"

namespace tutor_test {

class HandedMemory {
  public:
    // A sound memory, as a program of the package creates it. Throws when none can be had.
    HandedMemory();
    ~HandedMemory();
    HandedMemory(const HandedMemory&) = delete;
    HandedMemory& operator=(const HandedMemory&) = delete;

    console::RunMemory& memory() { return *memory_; }
    const console::RunMemory& memory() const { return *memory_; }
    // The environment variable that hands it down.
    std::pair<std::string, std::string> variable() const;

  private:
    console::RunMemory* memory_ = nullptr;
    int fd_ = -1;
};

}  // namespace tutor_test
