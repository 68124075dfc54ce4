#include "console/system/shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/system/process.h"

namespace console {

void* map_inherited_block(const char* variable, std::size_t size) {
    const char* text = std::getenv(variable);
    if (text == nullptr)
        return nullptr;
    int fd = -1;
    auto [end, error] = std::from_chars(text, text + std::strlen(text), fd);
    if (error != std::errc{} || *end != '\0' || fd < 0)
        return nullptr;
    struct stat info {};
    if (fstat(fd, &info) != 0 || info.st_size != static_cast<off_t>(size))
        return nullptr;
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return memory == MAP_FAILED ? nullptr : memory;
}

void* create_inherited_block(const char* variable, std::size_t size) {
    // Not close-on-exec: started programs inherit the descriptor.
    int fd = memfd_create("tutor-screen", 0);
    if (fd < 0)
        return nullptr;
    int kept = above_standard_streams(fd, false);
    if (kept == fd && fd <= STDERR_FILENO) {
        close(fd);
        return nullptr;
    }
    fd = kept;
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        close(fd);
        return nullptr;
    }
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    setenv(variable, std::to_string(fd).c_str(), 1);
    return memory;
}

void unmap_block(void* block, std::size_t size) {
    munmap(block, size);
}

}  // namespace console
