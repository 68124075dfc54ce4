/*
 * Decides which requests count as coming from the server's own page, which address stands for a
 * learner, and how codes are read, compared and rationed. Origins are compared as normalized text,
 * so host names, Origin and Host headers go through normalize_origin before they meet the set.
 * CodeTries keeps one time per address: take moves it on, give_back moves it back, and next_try
 * works out from it when a try is free. It holds no lock, so calls on one object must not overlap.
 */
#include "web/access.h"

#include <algorithm>
#include <fstream>

#include "web/options.h"

namespace web {

AllowedOrigins::AllowedOrigins(const std::vector<std::string>& hosts, std::uint16_t port,
                               const std::vector<std::string>& extra)
    : origins_(extra.begin(), extra.end()) {
    std::string suffix = port == 80 ? "" : ":" + std::to_string(port);
    for (const std::string& host : hosts) {
        // A host that does not normalize is left out without an error.
        if (auto origin = normalize_origin("http://" + host + suffix))
            origins_.insert(*origin);
    }
}

bool AllowedOrigins::allows_host(std::string_view host) const {
    if (host.empty())
        return false;
    // The Host header has no scheme: it may name an origin of either.
    for (std::string_view scheme : {"http://", "https://"}) {
        auto origin = normalize_origin(std::string(scheme) + std::string(host));
        if (origin && origins_.contains(*origin))
            return true;
    }
    return false;
}

bool AllowedOrigins::allows(std::string_view origin, std::string_view host) const {
    auto normal = normalize_origin(origin);
    if (!normal || !origins_.contains(*normal) || host.empty())
        return false;
    // The page's own origin: the Host the handshake went to, in the origin's scheme.
    std::string scheme = normal->substr(0, normal->find("://") + 3);
    return normalize_origin(scheme + std::string(host)) == normal;
}

ClientAddress client_address(const std::string& peer_ip, std::uint16_t peer_port,
                             std::string_view real_ip, std::string_view forwarded_for,
                             const std::vector<std::string>& trusted_proxies) {
    std::string peer = peer_ip.find(':') != std::string::npos ? "[" + peer_ip + "]" : peer_ip;
    peer += ":" + std::to_string(peer_port);
    bool trusted =
        std::find(trusted_proxies.begin(), trusted_proxies.end(), peer_ip) != trusted_proxies.end();
    if (trusted) {
        // The proxy next to us appends the address it took the request from last.
        std::string_view named = real_ip;
        if (named.empty() && !forwarded_for.empty())
            named = forwarded_for.substr(forwarded_for.rfind(',') + 1);
        while (!named.empty() && named.front() == ' ')
            named.remove_prefix(1);
        while (!named.empty() && named.back() == ' ')
            named.remove_suffix(1);
        // When the proxy names no valid address, the proxy's own address is returned as the
        // learner's.
        if (auto learner = normalize_address(named))
            return {*learner + " via " + peer, *learner};
    }
    return {peer, peer_ip};
}

std::optional<std::string> read_access_code(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read the code file " + path;
        return std::nullopt;
    }
    std::string line;
    std::getline(file, line);
    // Binary mode keeps the '\r' of a Windows line end, so it is removed here; blanks stay part of
    // the code.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.empty()) {
        error = "the first line of " + path + " is empty: it should hold the code";
        return std::nullopt;
    }
    return line;
}

bool codes_match(std::string_view expected, std::string_view given) {
    // Every byte of the expected code is looked at, whatever the given one holds.
    unsigned difference = expected.size() == given.size() ? 0u : 1u;
    // Missing bytes count as 0. A longer code that starts with the expected one, "abcd" for "abc",
    // differs only by the 1 set above for the sizes.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        unsigned char typed = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
        difference |= static_cast<unsigned char>(expected[i]) ^ typed;
    }
    return difference == 0;
}

bool CodeTries::take(const std::string& address, Clock::time_point now) {
    if (next_try(address, now) > now)
        return false;
    // A time already reached means the same as no entry, so dropping it loses nothing and keeps
    // the map small.
    std::erase_if(all_back_, [&](const auto& entry) { return entry.second <= now; });
    if (all_back_.size() >= kAddresses && !all_back_.contains(address)) {
        auto soonest = std::min_element(all_back_.begin(), all_back_.end(),
                                        [](auto& a, auto& b) { return a.second < b.second; });
        all_back_.erase(soonest);
    }
    Clock::time_point& back = all_back_[address];
    // For a new address at second 0, five takes move the time to 6, 12, 18, 24 and 30. The sixth
    // is refused, as next_try gives 30 - 24 = 6. The max keeps unused time from adding up to more
    // than kAtOnce tries.
    back = std::max(back, now) + kSpacing;
    return true;
}

void CodeTries::give_back(const std::string& address) {
    auto it = all_back_.find(address);
    // The time may fall behind now; take and next_try both raise it to now again.
    if (it != all_back_.end())
        it->second -= kSpacing;
}

CodeTries::Clock::time_point CodeTries::next_try(const std::string& address,
                                                 Clock::time_point now) const {
    auto it = all_back_.find(address);
    if (it == all_back_.end())
        return now;
    return std::max(now, it->second - (kAtOnce - 1) * kSpacing);
}

}  // namespace web
