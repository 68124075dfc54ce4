#include "console/system/starter.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

namespace console {
namespace {

constexpr const char* kStarterVariable = "TUTOR_STARTER_PID";

pid_t read_handed_starter() {
    const char* text = std::getenv(kStarterVariable);
    if (text == nullptr)
        return 0;
    pid_t pid = 0;
    auto [end, error] = std::from_chars(text, text + std::strlen(text), pid);
    return error == std::errc{} && *end == '\0' && pid > 1 ? pid : 0;
}

}  // namespace

pid_t handed_starter() {
    // Read once, before this program hands its own id down in its place.
    static const pid_t kStarter = read_handed_starter();
    return kStarter;
}

void hand_down_starter() {
    handed_starter();
    setenv(kStarterVariable, std::to_string(getpid()).c_str(), 1);
}

bool follow_starter(pid_t starter, int signal) {
    // Asked first, then checked: a starter that dies between the two is seen gone either way.
    prctl(PR_SET_PDEATHSIG, signal);
    return getppid() == starter;
}

}  // namespace console
