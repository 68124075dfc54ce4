// Keys read from the terminal that no program has taken yet. They live in the run's shared
// memory, so that whichever program of the run reads next gets them, in the order they were
// typed: a key typed while one program ends and the next starts is never lost between them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace console::term {

// The bytes of the two keys that act on the run itself rather than on a program's screen.
inline constexpr std::uint8_t kBreakByte = 0x03;    // Ctrl-C
inline constexpr std::uint8_t kSuspendByte = 0x1A;  // Ctrl-Z

// The keys the PC's keyboard held for a program that did not read them yet; more were lost.
inline constexpr std::size_t kKeysHeld = 15;

class TypedAhead {
  public:
    static constexpr std::size_t kCapacity = 4096;

    bool empty() const { return length_ == 0; }
    std::size_t size() const { return length_; }
    std::uint8_t front() const { return bytes_[start_]; }
    // The bytes waiting, in order.
    std::string bytes() const {
        std::string waiting;
        for (std::size_t i = 0; i < length_; ++i)
            waiting += static_cast<char>(bytes_[(start_ + i) % kCapacity]);
        return waiting;
    }
    // Whether the state read from shared memory is one this class can have made.
    bool sound() const { return start_ < kCapacity && length_ <= kCapacity; }

    std::uint8_t pop() {
        std::uint8_t byte = bytes_[start_];
        start_ = static_cast<std::uint16_t>((start_ + 1) % kCapacity);
        --length_;
        return byte;
    }
    // A key byte at the end. Ctrl-C comes before everything still waiting, which it drops:
    // it is to act at once, however many keys are queued. Bytes past the capacity are lost.
    void push(std::uint8_t byte) {
        if (byte == kBreakByte)
            clear();
        if (length_ == kCapacity)
            return;
        bytes_[(start_ + length_) % kCapacity] = byte;
        ++length_;
    }
    void clear() { start_ = length_ = 0; }
    // Keeps only Ctrl-C and Ctrl-Z: the keys typed for a screen the learner cannot see go.
    void drop_keys() {
        std::uint16_t kept = 0;
        std::array<std::uint8_t, 2> acting{};
        while (!empty()) {
            std::uint8_t byte = pop();
            if ((byte == kBreakByte || byte == kSuspendByte) && kept < acting.size())
                acting[kept++] = byte;
        }
        for (std::uint16_t i = 0; i < kept; ++i)
            push(acting[i]);
    }

  private:
    // Only the `length_` bytes from `start_` are ever read: left without an initializer, so
    // that setting up the run's memory does not write the 4 KB.
    std::array<std::uint8_t, kCapacity> bytes_;
    std::uint16_t start_ = 0;
    std::uint16_t length_ = 0;
};

}  // namespace console::term
