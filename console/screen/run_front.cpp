#include "console/screen/run_front.h"

#include <atomic>
#include <cstring>

namespace console {
namespace {

bool name_character(char c) {
    return c > ' ' && c <= '~';
}

// The name's bytes read once, so that a name being written meanwhile cannot change under the
// reading: what is read is one state of each byte. Empty when no zero byte ends it.
std::string name_in(const RunFront& front, bool& sound) {
    std::array<char, RunFront::kMaxProgramName + 1> bytes{};
    std::memcpy(bytes.data(), front.program.data(), bytes.size());
    std::string name;
    for (char c : bytes) {
        if (c == '\0') {
            sound = true;
            return name;
        }
        name += c;
        if (!name_character(c))
            break;
    }
    sound = false;
    return "";
}

}  // namespace

void count_shown(RunFront& front) {
    std::atomic_ref<std::uint32_t>(front.shown).fetch_add(1, std::memory_order_release);
}

std::uint32_t shown_count(const RunFront& front) {
    // Not std::atomic_ref, which wants memory it could write.
    return __atomic_load_n(&front.shown, __ATOMIC_ACQUIRE);
}

void name_program(RunFront& front, std::string_view name) {
    std::array<char, RunFront::kMaxProgramName + 1> bytes{};
    for (std::size_t i = 0; i < name.size() && i < RunFront::kMaxProgramName; ++i)
        bytes[i] = name_character(name[i]) ? name[i] : '?';
    std::memcpy(front.program.data(), bytes.data(), bytes.size());
}

std::string program_named(const RunFront& front) {
    bool sound = false;
    return name_in(front, sound);
}

std::string run_front_fault(const RunFront& front) {
    bool sound = false;
    name_in(front, sound);
    return sound ? "" : "the program drawing named with bytes no name has";
}

}  // namespace console
