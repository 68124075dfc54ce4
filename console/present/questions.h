// The questions a run asks the terminal, each query named once beside the reply it expects,
// and the questions awaited: kept in the run's memory with the answer being read, so that an
// answer begun while one program reads it is ended while the next one does, and no part of it
// is ever a key. A terminal answers its queries in the order they were asked, and every
// terminal answers the device attributes: asked after the others, their answer tells that no
// earlier question will be answered.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "console/input/sequences.h"

namespace console::term {

enum class Question : std::uint8_t {
    // The colour a 24-bit colour became: the foreground is set to the 24-bit colour 1, 2, 3 and
    // the setting asked for (DECRQSS for SGR), then the colours are plain again. Answered
    // "DCS 1 $ r settings m ST", or "DCS 0 $ r ST" by a terminal that cannot say.
    Colours,
    // Whether the terminal shows kitty graphics: a picture of one pixel is queried, answered
    // "APC G i=31 ; OK ST" by a terminal that has them (an error in place of OK otherwise).
    KittyGraphics,
    // The size of a cell in pixels (XTWINOPS 16), answered "CSI 6 ; height ; width t".
    CellSize,
    // Which terminal it is (XTVERSION), answered "DCS > | name(version) ST" or "... name version".
    Version,
    // The primary device attributes (DA1), answered "CSI ? class ; attributes c", attribute 4
    // being sixel.
    DeviceAttributes,
};

inline constexpr std::string_view kColoursQuery = "\x1b[38;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m";
inline constexpr std::string_view kColoursReply = "\x1bP";  // then "1$r" or "0$r"
inline constexpr std::string_view kKittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
inline constexpr std::string_view kKittyReply = "\x1b_G";
// The key that names the queried picture, which its answer repeats: the first of the query's.
inline constexpr std::string_view kKittyQueryId =
    kKittyQuery.substr(kKittyReply.size(), kKittyQuery.find(',') - kKittyReply.size());
inline constexpr std::string_view kCellSizeQuery = "\x1b[16t";
inline constexpr std::string_view kCellSizeReply = "\x1b[6;";  // then "height ; width t"
inline constexpr std::string_view kVersionQuery = "\x1b[>q";
inline constexpr std::string_view kVersionReply = "\x1bP>|";
inline constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";
inline constexpr std::string_view kDeviceAttributesReply = "\x1b[?";  // then "n;n;... c"

// A question, how it is asked, and how its reply begins.
struct Query {
    Question question;
    std::string_view ask;
    std::string_view reply_start;
};
inline constexpr Query kQueries[] = {
    {Question::Colours, kColoursQuery, kColoursReply},
    {Question::KittyGraphics, kKittyQuery, kKittyReply},
    {Question::CellSize, kCellSizeQuery, kCellSizeReply},
    {Question::Version, kVersionQuery, kVersionReply},
    {Question::DeviceAttributes, kDeviceAttributesQuery, kDeviceAttributesReply},
};

constexpr const Query& query_of(Question question) {
    return kQueries[static_cast<std::size_t>(question)];
}

// How long an answer is awaited after its question: a slow link takes seconds.
inline constexpr int kAnswerAwaitedMs = 5000;

// What the run asked the terminal and has not had answered, oldest first, and the sequence
// being read (an answer arriving, or a key's).
class ProbeState {
  public:
    static constexpr std::size_t kMostAwaited = 16;
    struct Asked {
        Question question;
        std::uint32_t window_changes;  // how often the window had changed when it was asked
        std::int64_t asked_ms;         // the monotonic clock, shared by the programs of a run
    };

    // `question` asked at `now_ms`.
    void ask(Question question, std::int64_t now_ms);
    // The window changed: a cell size asked for before is that of cells that may be gone.
    void window_changed() { ++window_changes_; }
    std::uint32_t window_changes() const { return window_changes_; }
    bool awaiting(Question question) const;
    bool awaiting_any() const { return count_ > 0; }
    std::span<const Asked> awaited() const { return {asked_.data(), count_}; }
    // Drops the questions asked before `now_ms` - kAnswerAwaitedMs.
    void forget_old(std::int64_t now_ms);
    // Takes the oldest awaited `question` off, with the ones asked before it when `and_earlier`;
    // null when it is not awaited.
    std::optional<Asked> answer(Question question, bool and_earlier);
    EscapeSequence& sequence() { return sequence_; }
    const EscapeSequence& sequence() const { return sequence_; }
    // Whether the state read from shared memory is one this class can have made.
    bool sound() const;

  private:
    // Only the `count_` first are ever read: left without an initializer.
    std::array<Asked, kMostAwaited> asked_;
    std::uint8_t count_ = 0;
    std::uint32_t window_changes_ = 0;
    EscapeSequence sequence_;
};

}  // namespace console::term
