// The grammar of what a terminal sends: single bytes, and escape sequences, as xterm and the
// terminals after it send them for keys and for the answers to queries. The key decoder and the
// reader of the terminal's answers both read their bytes by it, so they never disagree on where
// a sequence ends.
//
// An escape sequence begins with ESC and is one of:
//   ESC [ parameters intermediates final  CSI: parameters 0x30-0x3F, intermediates 0x20-0x2F,
//                                         the final byte 0x40-0x7E (arrows, function keys, and
//                                         the answers "CSI ? ... c", "CSI 6 ; h ; w t")
//   ESC [ [ x                             the Linux console's F1..F5
//   ESC O x                               SS3: keys of the keypad and F1..F4
//   ESC P|]|_|^|X body ST                 strings (DCS, OSC, APC, PM, SOS), ended by ST
//                                         (ESC \) or BEL: only ever answers, never keys
//   ESC x                                 Escape with a key that begins no sequence (Alt held)
// A byte that can be no part of the sequence under way (a control byte in a CSI, say) cuts the
// sequence short there and is read afresh; ESC after ESC is a lone Escape followed by a new
// sequence.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace console {

// The control bytes the console reads or writes by name.
namespace control {
inline constexpr std::uint8_t kBreak = 0x03;  // Ctrl-C
inline constexpr std::uint8_t kBell = 0x07;
inline constexpr std::uint8_t kBackspace = 0x08;
inline constexpr std::uint8_t kLineFeed = 0x0A;
inline constexpr std::uint8_t kCarriageReturn = 0x0D;
inline constexpr std::uint8_t kSuspend = 0x1A;  // Ctrl-Z
inline constexpr std::uint8_t kEscape = 0x1B;
inline constexpr std::uint8_t kDelete = 0x7F;  // what most terminals send for Backspace
}  // namespace control

enum class SequenceKind : std::uint8_t {
    None,        // no sequence under way
    Escape,      // ESC, and nothing after it yet
    Csi,         // ESC [ ...
    LinuxKey,    // ESC [ [ x
    Ss3,         // ESC O x
    String,      // ESC P|]|_|^|X ... ST
    EscapedKey,  // ESC x
};

// An escape sequence as it arrives, a byte at a time. Plain data, so that it can live in the
// run's shared memory: the beginning of an answer read by one program is ended by the next.
class EscapeSequence {
  public:
    // The bytes kept of a sequence: the longest answer to our queries, with room to spare.
    static constexpr std::size_t kKept = 512;

    // What a byte fed to the sequence did.
    enum class Step : std::uint8_t {
        Continues,  // it is part of the sequence, which is not whole yet
        Whole,      // it ended the sequence
        Cut,        // it is no part of the sequence, which ends before it: read it afresh
    };

    // Begins a sequence at its ESC.
    void begin();
    Step feed(std::uint8_t byte);
    // No sequence under way any more.
    void clear() {
        kind_ = SequenceKind::None;
        length_ = 0;
        overlong_ = 0;
    }

    bool under_way() const { return kind_ != SequenceKind::None; }
    SequenceKind kind() const { return kind_; }
    // The bytes kept, from the ESC; all of them unless `overlong`.
    std::string_view bytes() const {
        return {reinterpret_cast<const char*>(bytes_.data()), length_};
    }
    bool overlong() const { return overlong_ != 0; }
    // Whether the state read from shared memory is one this class can have made.
    bool sound() const;

  private:
    void keep(std::uint8_t byte);
    Step feed_csi(std::uint8_t byte);
    Step feed_string(std::uint8_t byte);

    // Flags as bytes, 0 or 1, so that one read from shared memory is checked before it is used.
    SequenceKind kind_ = SequenceKind::None;
    std::uint8_t overlong_ = 0;
    std::uint8_t after_escape_ = 0;  // in a string: the byte before was ESC, which may begin ST
    std::uint16_t length_ = 0;
    // Only the `length_` first are ever read: left without an initializer, so that setting up
    // the run's memory does not write them.
    std::array<std::uint8_t, kKept> bytes_;
};

// The parts of a whole CSI sequence "ESC [ parameters intermediates final".
struct CsiParts {
    char private_marker = 0;      // '?', '>', '<' or '=' first among the parameters, 0 for none
    std::string_view parameters;  // after the marker
    std::string_view intermediates;
    char final_byte = 0;
};
// Null when `sequence` is not a whole CSI sequence.
std::optional<CsiParts> csi_parts(std::string_view sequence);

// The numbered parameter (0 first) of "n;n;...", an empty one standing for 0; nullopt when there
// are fewer or it is not a number of at most four digits (sub-parameters after ':' left out).
std::optional<int> csi_parameter(std::string_view parameters, std::size_t index);
// How many parameters "n;n;..." holds: 1 for "", as every CSI has one.
std::size_t csi_parameter_count(std::string_view parameters);

// The body of a whole string sequence: what lies between "ESC x" and ST or BEL.
std::string_view string_body(std::string_view sequence);

// The length of the first key in `bytes` (not empty), as the key decoder will read it: an
// escape sequence, a UTF-8 character or a single byte; as far as they go when they end first.
std::size_t key_length(std::string_view bytes);
// How many keys the bytes hold.
std::size_t keys_in(std::string_view bytes);

}  // namespace console
