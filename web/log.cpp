/*
 * Builds each log line in memory before writing it, and prints durations as minutes, the Russian
 * text being the English one with its point swapped.
 */
#include "web/log.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

namespace web {

void log_line(std::string_view address, std::string_view text) {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    // The result goes into this call's own struct, so threads logging at once share no buffer.
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::string line = stamp;
    line += ' ';
    line += address;
    line += ' ';
    line += text;
    line += '\n';
    // One write per line keeps lines whole.
    ssize_t written = write(STDERR_FILENO, line.data(), line.size());
    (void)written;
}

}  // namespace web

namespace web {

std::string english_minutes(std::chrono::milliseconds time) {
    char text[32];
    // %g drops trailing zeros: 1800000 ms gives "30", 3000 ms gives "0.05".
    std::snprintf(text, sizeof text, "%g", static_cast<double>(time.count()) / 60000.0);
    return text;
}

std::string russian_minutes(std::chrono::milliseconds time) {
    std::string text = english_minutes(time);
    for (char& c : text) {
        if (c == '.')
            c = ',';
    }
    return text;
}

}  // namespace web
