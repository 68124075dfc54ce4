// This machine as learners' browsers name it: the addresses to print for them, and the names
// a page of this server may come from.
#include "web/machine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace {

using namespace web;

bool has(const std::vector<std::string>& hosts, const std::string& host) {
    return std::find(hosts.begin(), hosts.end(), host) != hosts.end();
}

std::string host_name() {
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

TEST(Machine, LearnersAreGivenAddressesTheyCanOpen) {
    EXPECT_EQ(learner_hosts("127.0.0.1"), (std::vector<std::string>{"127.0.0.1"}));
    EXPECT_EQ(learner_hosts("::1"), (std::vector<std::string>{"[::1]"}));
    // Every address of the machine: its addresses, loopback not among them, then its name.
    for (const char* wildcard : {"0.0.0.0", "::"}) {
        auto hosts = learner_hosts(wildcard);
        ASSERT_FALSE(hosts.empty()) << wildcard;
        EXPECT_EQ(hosts.back(), host_name());
        EXPECT_FALSE(has(hosts, "0.0.0.0") || has(hosts, "[::]") || has(hosts, "127.0.0.1") ||
                     has(hosts, "[::1]"))
            << wildcard;
    }
}

TEST(Machine, ThePageMayComeFromItsOwnNames) {
    auto own = machine_hosts("10.1.2.3");
    for (const std::string& host : {std::string("10.1.2.3"), std::string("localhost"), host_name()})
        EXPECT_TRUE(has(own, host)) << host;
    auto every = machine_hosts("0.0.0.0");
    EXPECT_TRUE(has(every, "127.0.0.1"));
    EXPECT_FALSE(has(every, "0.0.0.0"));
    for (const std::string& host : learner_hosts("0.0.0.0"))
        EXPECT_TRUE(has(every, host)) << host;
    EXPECT_TRUE(is_wildcard("0.0.0.0") && is_wildcard("::") && !is_wildcard("127.0.0.1"));
}

}  // namespace
