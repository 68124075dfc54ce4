// The questions the run asks the terminal, each query named once beside the reply it expects.
// A terminal answers its queries in the order they were asked, and every terminal answers the
// device attributes: asked last, their answer tells that no earlier question will be answered.
#pragma once

#include <cstdint>
#include <string_view>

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

}  // namespace console::term
