/*
 * Makes an anonymous shared-memory file, maps it and builds a fresh RunMemory in it, so that this
 * process and a program that inherits the descriptor work on the same pages.
 */
#include "tests/support/handed_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <new>
#include <stdexcept>

namespace tutor_test {

HandedMemory::HandedMemory() {
    // Not close-on-exec: the programs the test starts inherit it.
    fd_ = memfd_create("tutor-test-run", 0);
    // A new memfd is empty: it gets its size before the mapping is touched, since access past its
    // end raises SIGBUS.
    if (fd_ < 0 || ftruncate(fd_, sizeof(console::RunMemory)) != 0)
        throw std::runtime_error("no shared memory for the run");
    void* block =
        mmap(nullptr, sizeof(console::RunMemory), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (block == MAP_FAILED)
        throw std::runtime_error("cannot map the run's memory");
    memory_ = new (block) console::RunMemory{};
}

HandedMemory::~HandedMemory() {
    if (memory_ != nullptr)
        munmap(memory_, sizeof(console::RunMemory));
    if (fd_ >= 0)
        close(fd_);
}

std::pair<std::string, std::string> HandedMemory::variable() const {
    return {"TUTOR_SCREEN_FD", std::to_string(fd_)};
}

}  // namespace tutor_test
