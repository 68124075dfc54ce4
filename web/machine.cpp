/*
 * Lists the hosts this machine answers to, from its interfaces and its host name. A wildcard
 * address is expanded into the interfaces' addresses, while a specific one stands for itself.
 * Failed system calls add nothing to the lists and raise no error.
 */
#include "web/machine.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>

namespace web {

namespace {

// Only IPv6 addresses hold a colon, which a URL would take for the start of a port.
std::string bracketed(const std::string& address) {
    return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

// The addresses of the machine's interfaces that are up: IPv4, and IPv6 with `v6` (link-local
// ones left out, as a URL cannot name them without their interface).
std::vector<std::string> interface_addresses(bool v6, bool loopback) {
    std::vector<std::string> found;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return found;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // An interface may be listed without an address.
        if (!entry->ifa_addr)
            continue;
        char text[INET6_ADDRSTRLEN] = {};
        if (entry->ifa_addr->sa_family == AF_INET) {
            const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            // In host order the top byte is the address's first number, so all of 127.x.x.x counts
            // as loopback.
            if (!loopback && (ntohl(address->sin_addr.s_addr) >> 24) == 127)
                continue;
            inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
        } else if (v6 && entry->ifa_addr->sa_family == AF_INET6) {
            const auto* address = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr);
            if (IN6_IS_ADDR_LINKLOCAL(&address->sin6_addr) ||
                (!loopback && IN6_IS_ADDR_LOOPBACK(&address->sin6_addr)))
                continue;
            inet_ntop(AF_INET6, &address->sin6_addr, text, sizeof text);
        } else {
            continue;
        }
        std::string host = bracketed(text);
        // Repeated addresses are dropped, and the system's order is kept.
        if (std::find(found.begin(), found.end(), host) == found.end())
            found.push_back(host);
    }
    freeifaddrs(list);
    return found;
}

std::string host_name() {
    // Zeroed and offered one byte short, so the name stays terminated even if it is cut.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

}  // namespace

bool is_wildcard(const std::string& address) {
    return address == "0.0.0.0" || address == "::";
}

std::vector<std::string> machine_hosts(const std::string& listen_address) {
    std::vector<std::string> hosts = {"localhost", "127.0.0.1", "[::1]"};
    if (is_wildcard(listen_address)) {
        for (const std::string& address : interface_addresses(listen_address == "::", true))
            hosts.push_back(address);
    } else {
        hosts.push_back(bracketed(listen_address));
    }
    if (std::string name = host_name(); !name.empty()) {
        hosts.push_back(name);
        hosts.push_back(name + ".local");
    }
    return hosts;
}

std::vector<std::string> learner_hosts(const std::string& listen_address) {
    if (!is_wildcard(listen_address))
        return {bracketed(listen_address)};
    // Addresses go before the name because print_addresses builds the teacher's link from the
    // first entry.
    std::vector<std::string> hosts = interface_addresses(listen_address == "::", false);
    if (std::string name = host_name(); !name.empty())
        hosts.push_back(name);
    return hosts;
}

}  // namespace web
