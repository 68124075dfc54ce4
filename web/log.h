// The server's log: one line on standard error per session start and end and per refusal,
// with the time and the peer's address. Keys, codes and secrets never reach it.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace web {

void log_line(std::string_view address, std::string_view text);

// A time in minutes in its shortest form, fractions allowed: "30", "0.05" in English, "0,05"
// in Russian, which writes a decimal comma.
std::string english_minutes(std::chrono::milliseconds time);
std::string russian_minutes(std::chrono::milliseconds time);

}  // namespace web
