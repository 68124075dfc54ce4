/*
 * Makes, finds and maps memory shared between processes. Creation tries a memfd first and a System
 * V segment second, then leaves the number of the one it got in an environment variable; a program
 * started later reads that variable, checks what the number names and maps it. ReadOnlyBlock takes
 * another road, without the environment: it searches the descriptors of a given process under
 * /proc. Failures come back as text, so errno has to be read before any call that could change it.
 */
#include "console/system/shared_memory.h"

#include <dirent.h>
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
        // readlinkat writes no terminating zero, hence the explicit length. A target longer than
        // the buffer is cut to 128 bytes, which still cannot equal the much shorter `wanted`. The
        // entries "." and ".." are not links, so they fail and are skipped.
        char target[128];
        ssize_t length = readlinkat(dirfd(folder.get()), entry->d_name, target, sizeof target);
        if (length <= 0 || std::string_view(target, static_cast<std::size_t>(length)) != wanted)
            continue;
        // The first descriptor that matches settles the search, even when it cannot be opened:
        // then -1 is returned with the reason in `fault`.
        int fd = openat(dirfd(folder.get()), entry->d_name, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            fault = said("the memory", pid);
        return fd;
    }
    fault = "process " + std::to_string(pid) + " holds no run's memory";
    return -1;
}

// shmat's failure: the address -1.
bool attach_failed(const void* memory) {
    return reinterpret_cast<std::intptr_t>(memory) == -1;
}

std::string named_by(const char* variable, std::string_view value) {
    return std::string(variable) + " is \"" + std::string(value) + "\"";
}

// The number a variable holds, when it is one and nothing else.
bool number_in(std::string_view text, int& number) {
    // from_chars stops at the first character that is no digit, so "12x" yields 12 with `end`
    // short of the text's end and is refused. Empty text is an error, and "-1" parses but fails
    // the last test.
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

// The checks go from the number to the open file, its kind and its size, so that each failure gets
// its own words. The descriptor is left open after mapping, as the variable still names it for
// programs started later.
SharedBlock map_descriptor(const char* variable, std::string_view text, std::size_t size) {
    int fd = -1;
    if (!number_in(text, fd))
        return {nullptr, false, named_by(variable, text) + ", which is no descriptor's number"};
    std::string named = named_by(variable, text) + ": descriptor " + std::string(text);
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return {nullptr, false, named + " is not open"};
    // A memfd counts as a regular file, so it passes here.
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
        return {nullptr, true, named_by(variable, text) + ", which is no segment's number"};
    std::string named = named_by(variable, text) + ": segment " + std::string(text);
    shmid_ds info{};
    if (shmctl(id, IPC_STAT, &info) != 0)
        return {nullptr, true, named + " cannot be had (" + std::strerror(errno) + ")"};
    // The kernel keeps the size that was asked for, not one rounded up to pages, so an exact
    // comparison works.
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
    // The handling of a signal belongs to the whole process, so SIGXFSZ is ignored for all threads
    // during the call and then put back as it was.
    struct sigaction ignore {
    }, saved{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &saved);
    bool done = ftruncate(fd, static_cast<off_t>(size)) == 0;
    // Restoring the handler may change errno, and create_file builds its fault text from the errno
    // of ftruncate.
    int error = errno;
    sigaction(SIGXFSZ, &saved, nullptr);
    errno = error;
    return done;
}

// A memfd, its descriptor inherited (not close-on-exec) and above the standard streams.
SharedBlock create_file(const char* variable, std::size_t size) {
    // Without MFD_ALLOW_SEALING the seals added below would be refused, and
    // ReadOnlyBlock::of_process would then reject the block.
    int fd = memfd_create(kBlockName, MFD_ALLOW_SEALING);
    if (fd < 0)
        return {nullptr, false, std::string("memfd_create: ") + std::strerror(errno)};
    int kept = above_standard_streams(fd, false);
    // above_standard_streams returns its argument when it cannot duplicate it, so the number may
    // still be 0 to 2. That counts as a failure, and create_inherited_block goes on to a segment.
    if (kept <= STDERR_FILENO) {
        close(kept);
        return {nullptr, false, "memfd_create: no descriptor above the standard streams"};
    }
    if (!set_size(kept, size)) {
        // The text is made before close, which could overwrite errno.
        std::string fault =
            std::string("a file of ") + std::to_string(size) + " bytes: " + std::strerror(errno);
        close(kept);
        return {nullptr, false, fault};
    }
    // Its size for good: a process that maps it never finds its pages cut off under it.
    fcntl(kept, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
    // The descriptor stays open after mapping: started programs inherit it, and of_process looks
    // for it.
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
    // IPC_PRIVATE makes a new segment at each call, and 0600 keeps it to this user.
    int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (id < 0)
        return {nullptr, true, std::string("shmget: ") + std::strerror(errno)};
    void* memory = shmat(id, nullptr, 0);
    // Kept before shmctl can change it. The removal is asked for even when attaching failed, so
    // that no segment is left behind; Linux still lets others attach by id while the segment
    // lives.
    int error = errno;
    shmctl(id, IPC_RMID, nullptr);
    if (attach_failed(memory))
        return {nullptr, true, std::string("shmat: ") + std::strerror(error)};
    setenv(variable, std::to_string(id).c_str(), 1);
    return {memory, true, ""};
}

}  // namespace

// The descriptor's variable goes first, and a fault found through it is final: the segment's
// variable is not tried then.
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
        // Only one variable may stay set. An old descriptor variable left beside a new segment
        // would be read first by map_inherited_block and hide it.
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

// `size` must be the one the block was mapped with, and `block.memory` must not be null. Neither
// the descriptor nor the variable is touched.
void unmap_block(const SharedBlock& block, std::size_t size) {
    if (block.segment) {
        shmdt(block.memory);
    } else {
        munmap(block.memory, size);
    }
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
    // F_GET_SEALS fails on a file that cannot carry seals. With the shrink seal in place, the size
    // read next cannot become smaller before the mapping is made or while it is used.
    if (seals < 0 || (seals & F_SEAL_SHRINK) == 0) {
        fault = "the memory of process " + std::to_string(pid) + " could shrink while it is read";
    } else if (fstat(block.get(), &info) != 0 || info.st_size <= 0 ||
               info.st_size > kLargestBlock) {
        fault = "the memory of process " + std::to_string(pid) + " is of no block's size";
    } else {
        auto size = static_cast<std::size_t>(info.st_size);
        // MAP_SHARED lets later writes of the other process show through. The mapping outlives the
        // descriptor, which `block` closes on return.
        void* at = mmap(nullptr, size, PROT_READ, MAP_SHARED, block.get(), 0);
        if (at != MAP_FAILED)
            return ReadOnlyBlock(static_cast<const std::byte*>(at), size);
        fault = said("mapping the memory", pid);
    }
    return std::nullopt;
}

// The source is left null and empty, so its destructor unmaps nothing.
ReadOnlyBlock::ReadOnlyBlock(ReadOnlyBlock&& other) noexcept
    : at_(std::exchange(other.at_, nullptr)), size_(std::exchange(other.size_, 0)) {}

ReadOnlyBlock& ReadOnlyBlock::operator=(ReadOnlyBlock&& other) noexcept {
    if (this != &other) {
        // `gone` takes over the old mapping and unmaps it at the end of this block. Without the
        // test for self-assignment, an object moved onto itself would lose its mapping.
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
