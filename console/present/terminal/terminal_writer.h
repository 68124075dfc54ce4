// Output to the terminal: whole writes, waiting a while for a terminal that is slow to take
// them, and failing for good once it takes nothing.
#pragma once

#include <functional>
#include <string_view>

namespace console::term {

class TerminalWriter {
  public:
    // Writes all of `bytes` to standard output unless a write has failed already. A long
    // output (a picture) is written a piece at a time, asking `stop` after each whether to
    // stop there (Ctrl-C); whether it was all written.
    bool send(std::string_view bytes, const std::function<bool()>& stop = {});
    bool failed() const { return failed_; }

  private:
    // Writes all of `bytes`, or fails.
    void write_all(std::string_view bytes);

    bool failed_ = false;
};

}  // namespace console::term
