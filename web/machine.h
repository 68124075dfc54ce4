// This machine as learners' browsers name it: its host name and the addresses of its network
// interfaces, as they go into a URL (IPv6 in brackets).
#pragma once

#include <string>
#include <vector>

namespace web {

// Whether `address` is 0.0.0.0 or ::, every address of the machine.
bool is_wildcard(const std::string& address);

// The names a page served on `listen_address` may be opened at: the address itself (or,
// for a wildcard, every address of the machine of its family, and of both for ::), the
// loopback names and the machine's host name.
std::vector<std::string> machine_hosts(const std::string& listen_address);

// The hosts to give learners: for a wildcard the addresses other than loopback (which every
// machine of the network reaches), then the host name (which not every network resolves),
// else the address listened on.
std::vector<std::string> learner_hosts(const std::string& listen_address);

}  // namespace web
