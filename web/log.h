// The server's log: one line on standard error per session start and end and per refusal,
// with the time and the peer's address. Keys and codes never reach it.
#pragma once

#include <string_view>

namespace web {

void log_line(std::string_view address, std::string_view text);

}  // namespace web
