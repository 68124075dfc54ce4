/*
 * Makes a uniquely named folder when the object is built and removes it with its contents when
 * destroyed.
 */
#include "tests/support/temp_dir.h"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

namespace tutor_test {

TempDir::TempDir(std::string_view prefix) {
    std::string name = (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
    // mkdtemp writes the chosen letters over the X's in `name` itself.
    if (mkdtemp(name.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder from " + name);
    path_ = name;
}

TempDir::~TempDir() {
    // With an error_code, a failed removal does not throw from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace tutor_test
