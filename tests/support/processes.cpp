#include "tests/support/processes.h"

#include <fstream>
#include <sstream>

namespace tutor_test {
namespace {

std::string proc_file(pid_t pid, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace

std::vector<pid_t> children_of(pid_t pid) {
    std::istringstream in(proc_file(pid, "task/" + std::to_string(pid) + "/children"));
    std::vector<pid_t> children;
    pid_t child = 0;
    while (in >> child)
        children.push_back(child);
    return children;
}

pid_t end_of_chain(pid_t pid, bool its_starter) {
    pid_t starter = pid;
    for (;;) {
        // The run's guard of the terminal is no program of the chain.
        std::vector<pid_t> children = children_of(pid);
        std::erase_if(children,
                      [](pid_t child) { return proc_file(child, "comm") == "tutor-guard\n"; });
        if (children.empty())
            return its_starter ? starter : pid;
        starter = pid;
        pid = children.front();
    }
}

char state_of(pid_t pid) {
    // "pid (name) S ...": the name may hold blanks and parentheses; the state follows the last.
    std::string stat = proc_file(pid, "stat");
    std::size_t end = stat.rfind(')');
    return end == std::string::npos || end + 2 >= stat.size() ? '\0' : stat[end + 2];
}

long system_call_of(pid_t pid) {
    std::istringstream in(proc_file(pid, "syscall"));
    long number = -1;
    return in >> number ? number : -1;
}

}  // namespace tutor_test
