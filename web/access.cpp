#include "web/access.h"

#include <algorithm>
#include <fstream>

namespace web {

namespace {

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

}  // namespace

bool origin_matches_host(std::string_view origin, std::string_view host) {
    if (host.empty())
        return false;
    for (std::string_view scheme : {"http://", "https://"}) {
        if (origin.size() > scheme.size() &&
            equal_ignoring_case(origin.substr(0, scheme.size()), scheme))
            return equal_ignoring_case(origin.substr(scheme.size()), host);
    }
    return false;
}

std::optional<std::string> read_access_code(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read the access code file " + path;
        return std::nullopt;
    }
    std::string line;
    std::getline(file, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.empty()) {
        error = "the first line of " + path + " is empty: it should hold the class's code";
        return std::nullopt;
    }
    return line;
}

bool codes_match(std::string_view expected, std::string_view given) {
    // Every byte of the expected code is looked at, whatever the given one holds.
    unsigned difference = expected.size() == given.size() ? 0u : 1u;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        unsigned char typed = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
        difference |= static_cast<unsigned char>(expected[i]) ^ typed;
    }
    return difference == 0;
}

bool WrongCodeLimiter::may_try(const std::string& address, Clock::time_point now) {
    forget_before(now - std::chrono::minutes(1));
    auto it = wrong_.find(address);
    return it == wrong_.end() || it->second.size() < kPerMinute;
}

void WrongCodeLimiter::record_wrong(const std::string& address, Clock::time_point now) {
    forget_before(now - std::chrono::minutes(1));
    if (wrong_.size() >= kAddresses && !wrong_.contains(address)) {
        auto oldest = std::min_element(wrong_.begin(), wrong_.end(), [](auto& a, auto& b) {
            return a.second.back() < b.second.back();
        });
        wrong_.erase(oldest);
    }
    wrong_[address].push_back(now);
}

void WrongCodeLimiter::forget_before(Clock::time_point limit) {
    for (auto it = wrong_.begin(); it != wrong_.end();) {
        auto& times = it->second;
        while (!times.empty() && times.front() < limit)
            times.pop_front();
        it = times.empty() ? wrong_.erase(it) : std::next(it);
    }
}

}  // namespace web
