// Who may open a session: the Host and Origin of a request, the learner's address behind a
// proxy, the class's code, and how often a code may be tried.
#include "web/access.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using namespace web;
using namespace std::chrono_literals;

TEST(Origins, ThisMachinesNamesAndThoseGiven) {
    AllowedOrigins origins({"localhost", "127.0.0.1", "[::1]", "school-pc", "10.0.0.5"}, 8080,
                           {"https://school.example", "http://10.0.0.5"});
    struct Case {
        const char* origin;
        const char* host;
        bool allowed;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080", "127.0.0.1:8080", true},
        {"http://localhost:8080", "localhost:8080", true},
        {"http://School-PC:8080", "school-pc:8080", true},
        {"http://[::1]:8080", "[::1]:8080", true},
        {"https://school.example", "school.example", true},  // behind a TLS proxy
        {"HTTPS://School.Example", "school.example:443", true},
        {"http://10.0.0.5", "10.0.0.5", true},
        {"http://10.0.0.5:80", "10.0.0.5", true},
        // Each page under its own name only.
        {"http://localhost:8080", "127.0.0.1:8080", false},
        {"http://127.0.0.1:8081", "127.0.0.1:8080", false},
        {"http://school.example", "school.example", false},  // not over http
        // A stranger's name for this server (DNS rebinding), and what no browser sends.
        {"http://evil.example:8080", "evil.example:8080", false},
        {"http://school.example.evil", "school.example.evil", false},
        {"http://127.0.0.1:8080", "evil.example", false},
        {"ws://127.0.0.1:8080", "127.0.0.1:8080", false},
        {"null", "127.0.0.1:8080", false},
        {"", "127.0.0.1:8080", false},
        {"http://127.0.0.1:8080", "", false},
        {"http://127.0.0.1:8080/path", "127.0.0.1:8080", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(origins.allows(c.origin, c.host), c.allowed) << c.origin << " " << c.host;
    for (const char* host : {"127.0.0.1:8080", "LOCALHOST:8080", "school.example", "10.0.0.5"})
        EXPECT_TRUE(origins.allows_host(host)) << host;
    for (const char* host :
         {"evil.example:8080", "127.0.0.1:8081", "127.0.0.1", "", "10.0.0.5:8080x"})
        EXPECT_FALSE(origins.allows_host(host)) << host;
}

TEST(ClientAddress, AProxyIsBelievedOnlyWhenTrusted) {
    const std::vector<std::string> trusted = {"127.0.0.1", "10.0.0.2"};
    struct Case {
        const char* peer;
        const char* real_ip;
        const char* forwarded_for;
        const char* text;
        const char* ip;
    };
    const Case cases[] = {
        {"127.0.0.1", "10.1.2.3", "", "10.1.2.3 via 127.0.0.1:5000", "10.1.2.3"},
        {"10.0.0.2", "", "203.0.113.9, 10.1.2.3", "10.1.2.3 via 10.0.0.2:5000", "10.1.2.3"},
        {"10.0.0.2", " ::ffff:10.1.2.3 ", "", "10.1.2.3 via 10.0.0.2:5000", "10.1.2.3"},
        // Not a proxy we trust: its headers are anyone's.
        {"10.0.0.3", "10.1.2.3", "10.1.2.4", "10.0.0.3:5000", "10.0.0.3"},
        {"127.0.0.2", "10.1.2.3", "", "127.0.0.2:5000", "127.0.0.2"},
        {"::1", "10.1.2.3", "", "[::1]:5000", "::1"},
        // A trusted proxy that names nobody, or garbage.
        {"127.0.0.1", "", "", "127.0.0.1:5000", "127.0.0.1"},
        {"127.0.0.1", "not an address", "", "127.0.0.1:5000", "127.0.0.1"},
    };
    for (const Case& c : cases) {
        ClientAddress address = client_address(c.peer, 5000, c.real_ip, c.forwarded_for, trusted);
        EXPECT_EQ(address.text, c.text) << c.peer << " " << c.real_ip;
        EXPECT_EQ(address.ip, c.ip) << c.peer << " " << c.real_ip;
    }
    EXPECT_EQ(client_address("127.0.0.1", 5000, "10.1.2.3", "", {}).ip, "127.0.0.1");
}

TEST(AccessCode, TheFirstLineWithoutItsEnd) {
    auto path = std::filesystem::temp_directory_path() / "tutor-web-access-code-test";
    struct Case {
        std::string content;
        std::optional<std::string> code;
    };
    const Case cases[] = {
        {"7б-2024\nsecond line\n", "7б-2024"},
        {"with spaces \r\n", "with spaces "},
        {"no line end", "no line end"},
        {"\nsecond", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        std::ofstream(path, std::ios::binary) << c.content;
        std::string error;
        EXPECT_EQ(read_access_code(path.string(), error), c.code) << c.content;
        EXPECT_EQ(error.empty(), c.code.has_value()) << error;
    }
    std::filesystem::remove(path);
    std::string error;
    EXPECT_FALSE(read_access_code(path.string(), error));
    EXPECT_NE(error.find(path.string()), std::string::npos);
}

TEST(AccessCode, ComparedWhole) {
    EXPECT_TRUE(codes_match("7б-2024", "7б-2024"));
    EXPECT_FALSE(codes_match("7б-2024", "7б-202"));
    EXPECT_FALSE(codes_match("7б-2024", "7б-20244"));
    EXPECT_FALSE(codes_match("7б-2024", "7Б-2024"));
    EXPECT_FALSE(codes_match("7б-2024", ""));
    EXPECT_FALSE(codes_match("abc", std::string("abc\0", 4)));
}

TEST(CodeTries, AFewAtOnceThenOneInEachSpacing) {
    CodeTries tries;
    auto start = CodeTries::Clock::now();
    for (int i = 0; i < CodeTries::kAtOnce; ++i)
        EXPECT_TRUE(tries.take("10.0.0.1", start)) << i;
    EXPECT_FALSE(tries.take("10.0.0.1", start));
    EXPECT_EQ(tries.next_try("10.0.0.1", start), start + CodeTries::kSpacing);
    // Another address is not held up.
    EXPECT_TRUE(tries.take("10.0.0.2", start));
    // One try in each spacing after: a guesser's few a minute.
    int taken = 0;
    for (auto at = start + 1s; at <= start + std::chrono::minutes(1); at += 1s)
        taken += tries.take("10.0.0.1", at) ? 1 : 0;
    EXPECT_EQ(taken, 60s / CodeTries::kSpacing);
    // All back with time.
    auto later = start + std::chrono::minutes(3);
    for (int i = 0; i < CodeTries::kAtOnce; ++i)
        EXPECT_TRUE(tries.take("10.0.0.1", later)) << i;
}

TEST(CodeTries, ARightCodeGivesItsTryBack) {
    CodeTries tries;
    auto now = CodeTries::Clock::now();
    // A class of thirty types its code at once from one address.
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(tries.take("school", now)) << i;
        tries.give_back("school");
    }
    // Its typos still count: after the few at once, the address waits.
    for (int i = 0; i < CodeTries::kAtOnce; ++i)
        EXPECT_TRUE(tries.take("school", now)) << i;
    EXPECT_FALSE(tries.take("school", now));
    // A try given back goes to the next code at once.
    tries.give_back("school");
    EXPECT_EQ(tries.next_try("school", now), now);
    EXPECT_TRUE(tries.take("school", now));
    EXPECT_FALSE(tries.take("school", now));
}

TEST(CodeTries, ForgetsTheAddressSoonestBackWhenFull) {
    CodeTries tries;
    auto now = CodeTries::Clock::now();
    auto left_at = [&](const std::string& address, CodeTries::Clock::time_point at) {
        int count = 0;
        while (tries.take(address, at))
            ++count;
        return count;
    };
    // The first address has used a try; all the others one a second later.
    ASSERT_TRUE(tries.take("first", now));
    for (std::size_t i = 1; i < CodeTries::kAddresses; ++i)
        tries.take("address " + std::to_string(i), now + 1s);
    EXPECT_EQ(left_at("address 1", now + 1s), CodeTries::kAtOnce - 1);
    // One more address: the first, whose try is back soonest, is forgotten, and has them all.
    tries.take("one more", now + 1s);
    EXPECT_EQ(left_at("first", now + 1s), CodeTries::kAtOnce);
}

}  // namespace
