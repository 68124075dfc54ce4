// Output to the terminal: whole writes, waiting a while for a terminal that is slow to take
// them, and failing for good once it takes nothing.
#pragma once

#include <string_view>

namespace console::term {

class TerminalWriter {
  public:
    // Writes all of `bytes` to standard output unless a write has failed already.
    void send(std::string_view bytes);
    bool failed() const { return failed_; }

  private:
    bool failed_ = false;
};

}  // namespace console::term
