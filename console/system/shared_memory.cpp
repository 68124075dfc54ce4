#include "console/system/shared_memory.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "console/system/process.h"

namespace console {
namespace {

// shmat's failure: the address -1.
bool attach_failed(const void* memory) {
    return reinterpret_cast<std::intptr_t>(memory) == -1;
}

std::string said(const char* variable, std::string_view value) {
    return std::string(variable) + " is \"" + std::string(value) + "\"";
}

// The number a variable holds, when it is one and nothing else.
bool number_in(std::string_view text, int& number) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc{} && end == text.data() + text.size() && number >= 0;
}

std::string what_it_is(const struct stat& info) {
    if (S_ISFIFO(info.st_mode))
        return "a pipe";
    if (S_ISDIR(info.st_mode))
        return "a directory";
    if (S_ISSOCK(info.st_mode))
        return "a socket";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return "a terminal or another device";
    return "not a block of memory";
}

SharedBlock map_descriptor(const char* variable, std::string_view text, std::size_t size) {
    int fd = -1;
    if (!number_in(text, fd))
        return {nullptr, false, said(variable, text) + ", which is no descriptor's number"};
    std::string named = said(variable, text) + ": descriptor " + std::string(text);
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return {nullptr, false, named + " is not open"};
    if (!S_ISREG(info.st_mode))
        return {nullptr, false, named + " is " + what_it_is(info) + ", not a run's screen"};
    if (info.st_size != static_cast<off_t>(size)) {
        return {nullptr, false,
                named + " holds " + std::to_string(info.st_size) + " bytes, not the " +
                    std::to_string(size) + " of a run's screen"};
    }
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED)
        return {nullptr, false, named + " cannot be mapped (" + std::strerror(errno) + ")"};
    return {memory, false, ""};
}

SharedBlock attach_segment(const char* variable, std::string_view text, std::size_t size) {
    int id = -1;
    if (!number_in(text, id))
        return {nullptr, true, said(variable, text) + ", which is no segment's number"};
    std::string named = said(variable, text) + ": segment " + std::string(text);
    shmid_ds info{};
    if (shmctl(id, IPC_STAT, &info) != 0)
        return {nullptr, true, named + " cannot be had (" + std::strerror(errno) + ")"};
    if (info.shm_segsz != size) {
        return {nullptr, true,
                named + " holds " + std::to_string(info.shm_segsz) + " bytes, not the " +
                    std::to_string(size) + " of a run's screen"};
    }
    void* memory = shmat(id, nullptr, 0);
    if (attach_failed(memory))
        return {nullptr, true, named + " cannot be attached (" + std::strerror(errno) + ")"};
    return {memory, true, ""};
}

// A file of `size` bytes: ftruncate past a file-size limit fails rather than ends the program
// by SIGXFSZ.
bool set_size(int fd, std::size_t size) {
    struct sigaction ignore {
    }, saved{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &saved);
    bool done = ftruncate(fd, static_cast<off_t>(size)) == 0;
    int error = errno;
    sigaction(SIGXFSZ, &saved, nullptr);
    errno = error;
    return done;
}

// A memfd, its descriptor inherited (not close-on-exec) and above the standard streams.
SharedBlock create_file(const char* variable, std::size_t size) {
    int fd = memfd_create("tutor-screen", 0);
    if (fd < 0)
        return {nullptr, false, std::string("memfd_create: ") + std::strerror(errno)};
    int kept = above_standard_streams(fd, false);
    if (kept <= STDERR_FILENO) {
        close(kept);
        return {nullptr, false, "memfd_create: no descriptor above the standard streams"};
    }
    if (!set_size(kept, size)) {
        std::string fault =
            std::string("a file of ") + std::to_string(size) + " bytes: " + std::strerror(errno);
        close(kept);
        return {nullptr, false, fault};
    }
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, kept, 0);
    if (memory == MAP_FAILED) {
        std::string fault = std::string("mmap: ") + std::strerror(errno);
        close(kept);
        return {nullptr, false, fault};
    }
    setenv(variable, std::to_string(kept).c_str(), 1);
    return {memory, false, ""};
}

// A System V segment, marked for removal at once: it lives while any program of the run is
// attached, and goes with the last.
SharedBlock create_segment(const char* variable, std::size_t size) {
    int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (id < 0)
        return {nullptr, true, std::string("shmget: ") + std::strerror(errno)};
    void* memory = shmat(id, nullptr, 0);
    int error = errno;
    shmctl(id, IPC_RMID, nullptr);
    if (attach_failed(memory))
        return {nullptr, true, std::string("shmat: ") + std::strerror(error)};
    setenv(variable, std::to_string(id).c_str(), 1);
    return {memory, true, ""};
}

}  // namespace

SharedBlock map_inherited_block(BlockNames names, std::size_t size) {
    if (const char* text = std::getenv(names.descriptor))
        return map_descriptor(names.descriptor, text, size);
    if (const char* text = std::getenv(names.segment))
        return attach_segment(names.segment, text, size);
    return {};
}

SharedBlock create_inherited_block(BlockNames names, std::size_t size) {
    SharedBlock file = create_file(names.descriptor, size);
    if (file.memory != nullptr) {
        unsetenv(names.segment);
        return file;
    }
    SharedBlock segment = create_segment(names.segment, size);
    if (segment.memory != nullptr) {
        unsetenv(names.descriptor);
        return segment;
    }
    return {nullptr, false, file.fault + "; " + segment.fault};
}

void unmap_block(const SharedBlock& block, std::size_t size) {
    if (block.segment) {
        shmdt(block.memory);
    } else {
        munmap(block.memory, size);
    }
}

}  // namespace console
