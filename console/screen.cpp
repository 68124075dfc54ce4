#include "console/screen.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace console {
namespace {

constexpr const char* kScreenVariable = "TUTOR_SCREEN_FD";

// The descriptor a starting program handed down, if it names a screen of this build.
Screen* attach_inherited() {
    const char* text = std::getenv(kScreenVariable);
    if (text == nullptr)
        return nullptr;
    int fd = -1;
    auto [end, error] = std::from_chars(text, text + std::strlen(text), fd);
    if (error != std::errc{} || *end != '\0' || fd < 0)
        return nullptr;
    struct stat info {};
    if (fstat(fd, &info) != 0 || info.st_size != static_cast<off_t>(sizeof(Screen)))
        return nullptr;
    void* memory = mmap(nullptr, sizeof(Screen), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED)
        return nullptr;
    auto* screen = static_cast<Screen*>(memory);
    if (screen->magic != Screen::kMagic || screen->version != Screen::kVersion ||
        screen->size != sizeof(Screen)) {
        munmap(memory, sizeof(Screen));
        return nullptr;
    }
    return screen;
}

Screen* create_shared() {
    // Not close-on-exec: started programs inherit the descriptor.
    int fd = memfd_create("tutor-screen", 0);
    if (fd < 0)
        return nullptr;
    if (fd <= STDERR_FILENO) {
        // A standard stream was closed: keep its number free, so that the screen is never
        // read as keys or written over as output.
        int moved = fcntl(fd, F_DUPFD, STDERR_FILENO + 1);
        close(fd);
        if (moved < 0)
            return nullptr;
        fd = moved;
    }
    if (ftruncate(fd, sizeof(Screen)) != 0) {
        close(fd);
        return nullptr;
    }
    void* memory = mmap(nullptr, sizeof(Screen), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    // Default-initialised: the frames keep the zeros of fresh shared memory untouched.
    auto* screen = new (memory) Screen;
    setenv(kScreenVariable, std::to_string(fd).c_str(), 1);
    return screen;
}

Screen& attach() {
    if (Screen* inherited = attach_inherited())
        return *inherited;
    if (Screen* created = create_shared())
        return *created;
    static auto private_screen = std::make_unique<Screen>();
    return *private_screen;
}

}  // namespace

Screen& shared_screen() {
    static Screen& screen = attach();
    return screen;
}

}  // namespace console
