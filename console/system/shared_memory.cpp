#include "console/system/shared_memory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "console/system/process.h"

namespace console {
namespace {

// The name every block is made with: how another process finds it among the descriptors.
constexpr const char* kBlockName = "tutor-screen";
// A run's memory takes about a megabyte: a file far larger is no block of ours.
constexpr off_t kLargestBlock = off_t{64} << 20;

// A descriptor, closed when it goes.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0)
            close(fd_);
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

struct CloseFolder {
    void operator()(DIR* folder) const { closedir(folder); }
};

// What failed and why: errno, taken before anything else can change it.
std::string said(const char* what, pid_t pid) {
    int error = errno;
    return std::string(what) + " of process " + std::to_string(pid) + ": " + std::strerror(error);
}

// The block among the descriptors of `pid`, opened anew and read-only (a memfd opened through
// /proc may be opened so, whatever the process opened it with); -1 when there is none.
int open_block_of(pid_t pid, std::string& fault) {
    std::string folder_path = "/proc/" + std::to_string(pid) + "/fd";
    std::unique_ptr<DIR, CloseFolder> folder(opendir(folder_path.c_str()));
    if (folder == nullptr) {
        fault = said("the descriptors", pid);
        return -1;
    }
    const std::string wanted = std::string("/memfd:") + kBlockName + " (deleted)";
    while (const dirent* entry = readdir(folder.get())) {
        char target[128];
        ssize_t length = readlinkat(dirfd(folder.get()), entry->d_name, target, sizeof target);
        if (length <= 0 || std::string_view(target, static_cast<std::size_t>(length)) != wanted)
            continue;
        int fd = openat(dirfd(folder.get()), entry->d_name, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            fault = said("the memory", pid);
        return fd;
    }
    fault = "process " + std::to_string(pid) + " holds no run's memory";
    return -1;
}

}  // namespace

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
    int fd = memfd_create(kBlockName, MFD_ALLOW_SEALING);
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
    // Its size for good: a process that maps it never finds its pages cut off under it.
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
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

std::optional<ReadOnlyBlock> ReadOnlyBlock::of_process(pid_t pid, std::string& fault) {
    if (pid <= 0) {
        fault = "no process " + std::to_string(pid);
        return std::nullopt;
    }
    Descriptor block(open_block_of(pid, fault));
    if (block.get() < 0)
        return std::nullopt;
    int seals = fcntl(block.get(), F_GET_SEALS);
    struct stat info {};
    if (seals < 0 || (seals & F_SEAL_SHRINK) == 0) {
        fault = "the memory of process " + std::to_string(pid) + " could shrink while it is read";
    } else if (fstat(block.get(), &info) != 0 || info.st_size <= 0 ||
               info.st_size > kLargestBlock) {
        fault = "the memory of process " + std::to_string(pid) + " is of no block's size";
    } else {
        auto size = static_cast<std::size_t>(info.st_size);
        void* at = mmap(nullptr, size, PROT_READ, MAP_SHARED, block.get(), 0);
        if (at != MAP_FAILED)
            return ReadOnlyBlock(static_cast<const std::byte*>(at), size);
        fault = said("mapping the memory", pid);
    }
    return std::nullopt;
}

ReadOnlyBlock::ReadOnlyBlock(ReadOnlyBlock&& other) noexcept
    : at_(std::exchange(other.at_, nullptr)), size_(std::exchange(other.size_, 0)) {}

ReadOnlyBlock& ReadOnlyBlock::operator=(ReadOnlyBlock&& other) noexcept {
    if (this != &other) {
        ReadOnlyBlock gone(std::move(*this));
        at_ = std::exchange(other.at_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

ReadOnlyBlock::~ReadOnlyBlock() {
    if (at_ != nullptr)
        munmap(const_cast<std::byte*>(at_), size_);
}

}  // namespace console
