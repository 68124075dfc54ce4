// Starting the tools and companions.
#include <string>

#include "console/console.h"
#include "shell/shell.h"

namespace shell {

void StartProgram(std::string_view name) {
    // Whether it could be started, and how it ended, changes nothing for the shell.
    (void)console::RunProgram(console::ExecutableDirectory() + "/" + std::string(name));
}

}  // namespace shell
