// Keys as the programs see them: a code page 866 character, or a key without a character
// (arrow, function key) given as its PC scan code.
//
// The decoder turns what a terminal sends (xterm/VT escape sequences, UTF-8) into such keys.
// It takes bytes one at a time from its source and takes only the bytes of the key it
// returns, so keys typed ahead stay unread for whoever reads next, even a program started
// after this one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "console/input/sequences.h"

namespace console {

namespace scan {
inline constexpr std::uint8_t kF1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPageUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPageDown = 81;
inline constexpr std::uint8_t kInsert = 82;
inline constexpr std::uint8_t kDelete = 83;
inline constexpr std::uint8_t kF11 = 133;
inline constexpr std::uint8_t kF12 = 134;
}  // namespace scan

struct Key {
    enum class Kind : std::uint8_t {
        Character,  // code: the code page 866 character
        Extended,   // code: the scan code of a key without a character
        Break,      // Ctrl-C: the running program is to end
        Suspend,    // Ctrl-Z: the run is to be suspended
        End,        // the input has ended
        Error,      // the input cannot be read
    };
    Kind kind = Kind::End;
    std::uint8_t code = 0;
    friend bool operator==(const Key&, const Key&) = default;
};

// Where the decoder's bytes come from.
class ByteSource {
  public:
    enum class Status : std::uint8_t { Byte, Timeout, End, Error };
    struct Result {
        Status status;
        std::uint8_t byte = 0;
    };
    // Waits at most timeout_ms for one byte (forever when negative).
    virtual Result next(int timeout_ms) = 0;
    // Whether a byte (or the end of input) can be had without waiting; takes nothing.
    virtual bool waiting() { return false; }

  protected:
    ~ByteSource() = default;
};

// How long the rest of an escape sequence or of a UTF-8 character may take to arrive.
// A lone Escape is an Escape byte with nothing after it for this long.
inline constexpr int kSequenceTimeoutMs = 40;

class KeyDecoder {
  public:
    explicit KeyDecoder(ByteSource& source) : source_(source) {}

    // The next key; input that names no key (an unknown sequence, a character outside
    // code page 866, a stray byte) is passed over.
    Key next();
    // Whether input is waiting to be decoded; takes nothing.
    bool waiting() { return held_.has_value() || source_.waiting(); }

  private:
    ByteSource::Result take(int timeout_ms);
    // The key a byte begins, reading the rest of it; none for bytes that name no key.
    std::optional<Key> key_for_byte(std::uint8_t byte);
    std::optional<Key> escape_sequence();
    std::optional<Key> key_for_sequence(const EscapeSequence& sequence);
    static std::optional<Key> key_for_csi(std::string_view bytes);
    std::optional<Key> utf8_character(std::uint8_t lead);

    ByteSource& source_;
    std::optional<std::uint8_t> held_;  // a byte read ahead that belongs to the next key
};

// A byte source over bytes in memory, for tests and fuzzing: ends when they run out.
class MemoryByteSource final : public ByteSource {
  public:
    explicit MemoryByteSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    Result next(int) override {
        if (position_ >= bytes_.size())
            return {Status::End};
        return {Status::Byte, bytes_[position_++]};
    }
    bool waiting() override { return true; }
    std::size_t position() const { return position_; }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

}  // namespace console
