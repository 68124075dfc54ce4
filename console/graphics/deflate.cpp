#include "console/graphics/deflate.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "console/graphics/checksums.h"
#include "console/graphics/huffman.h"

namespace console {
namespace {

constexpr int kWindow = 32768;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;
constexpr int kHashBits = 15;
constexpr int kMaxChain = 48;          // candidates tried per position
constexpr int kMaxInsertedMatch = 32;  // longer matches put only their ends in the chains

constexpr int kEndOfBlock = 256;
constexpr int kLiteralCodes = 286;
constexpr int kDistanceCodes = 30;
constexpr int kLengthCodeCodes = 19;

// Lengths 3..258 and distances 1..32768 as code, extra bits, and the base of the code.
struct CodeRange {
    std::uint16_t base;
    std::uint8_t extra_bits;
};
constexpr std::array<CodeRange, 29> kLengthCodes{{
    {3, 0},  {4, 0},  {5, 0},  {6, 0},   {7, 0},   {8, 0},   {9, 0},   {10, 0},  {11, 1},  {13, 1},
    {15, 1}, {17, 1}, {19, 2}, {23, 2},  {27, 2},  {31, 2},  {35, 3},  {43, 3},  {51, 3},  {59, 3},
    {67, 4}, {83, 4}, {99, 4}, {115, 4}, {131, 5}, {163, 5}, {195, 5}, {227, 5}, {258, 0},
}};
constexpr std::array<CodeRange, kDistanceCodes> kDistanceRanges{{
    {1, 0},     {2, 0},     {3, 0},     {4, 0},      {5, 1},      {7, 1},
    {9, 2},     {13, 2},    {17, 3},    {25, 3},     {33, 4},     {49, 4},
    {65, 5},    {97, 5},    {129, 6},   {193, 6},    {257, 7},    {385, 7},
    {513, 8},   {769, 8},   {1025, 9},  {1537, 9},   {2049, 10},  {3073, 10},
    {4097, 11}, {6145, 11}, {8193, 12}, {12289, 12}, {16385, 13}, {24577, 13},
}};

constexpr int search_length_code(int length) {
    if (length == kMaxMatch)
        return 28;
    int index = 0;
    while (index + 1 < 28 && kLengthCodes[index + 1].base <= length)
        ++index;
    return index;
}

constexpr int search_distance_code(int distance) {
    int code = 0;
    while (code + 1 < kDistanceCodes && kDistanceRanges[code + 1].base <= distance)
        ++code;
    return code;
}

// The codes looked up, not searched for at every symbol: each length's; each distance's to
// 256, and beyond it each 128's, as every code from 257 on spans whole 128s from a base one
// past a multiple of 128.
constexpr auto kLengthIndex = [] {
    std::array<std::uint8_t, kMaxMatch + 1> index{};
    for (int length = kMinMatch; length <= kMaxMatch; ++length)
        index[static_cast<std::size_t>(length)] =
            static_cast<std::uint8_t>(search_length_code(length));
    return index;
}();
constexpr auto kNearDistanceCode = [] {
    std::array<std::uint8_t, 256> code{};
    for (int distance = 1; distance <= 256; ++distance)
        code[static_cast<std::size_t>(distance - 1)] =
            static_cast<std::uint8_t>(search_distance_code(distance));
    return code;
}();
constexpr auto kFarDistanceCode = [] {
    std::array<std::uint8_t, kWindow / 128> code{};
    for (int block = 2; block < kWindow / 128; ++block)
        code[static_cast<std::size_t>(block)] =
            static_cast<std::uint8_t>(search_distance_code(block * 128 + 1));
    return code;
}();

int length_code_index(int length) {
    return kLengthIndex[static_cast<std::size_t>(length)];
}

int distance_code(int distance) {
    return distance <= 256 ? kNearDistanceCode[static_cast<std::size_t>(distance - 1)]
                           : kFarDistanceCode[static_cast<std::size_t>((distance - 1) >> 7)];
}

// A literal byte, or a match of `length` bytes `distance` back.
struct Symbol {
    std::uint16_t length = 0;  // 0: a literal
    std::uint16_t value = 0;   // the literal, or the distance
};

struct Match {
    int length = 0;  // 0: none
    int distance = 0;
};

// The positions of the input by the hash of their first three bytes, each hash's latest first,
// as far back as the window reaches.
class MatchChains {
  public:
    explicit MatchChains(std::span<const std::uint8_t> data)
        : data_(data), n_(static_cast<int>(data.size())) {
        // A small input gets small tables: setting them up is most of a small tile's work.
        while (hash_bits_ < kHashBits && (1 << hash_bits_) < n_)
            ++hash_bits_;
        window_ = std::min(kWindow, 1 << hash_bits_);
        head_.assign(std::size_t{1} << hash_bits_, -1);
        // Not cleared: an entry is read only for a position in the chains, which wrote it.
        previous_ =
            std::make_unique_for_overwrite<std::int32_t[]>(static_cast<std::size_t>(window_));
    }

    void insert(int at) {
        if (at + kMinMatch > n_)
            return;
        std::uint32_t h = hash(at);
        previous_[static_cast<std::size_t>(at & (window_ - 1))] = head_[h];
        head_[h] = at;
    }

    // The longest match for the bytes at `at` among the positions in the chains.
    Match longest(int at) const {
        Match best;
        if (at + kMinMatch > n_)
            return best;
        int longest = std::min(kMaxMatch, n_ - at);
        int candidate = head_[hash(at)];
        for (int tries = kMaxChain; candidate >= 0 && at - candidate <= window_ && tries > 0;
             --tries) {
            int length = 0;
            if (data_[candidate + best.length] == data_[at + best.length] || best.length == 0) {
                while (length < longest && data_[candidate + length] == data_[at + length])
                    ++length;
            }
            if (length > best.length) {
                best = {length, at - candidate};
                if (length == longest)
                    break;
            }
            int next = previous_[static_cast<std::size_t>(candidate & (window_ - 1))];
            if (next >= candidate)
                break;  // an entry of an older position that the window has passed
            candidate = next;
        }
        return best;
    }

  private:
    std::uint32_t hash(int at) const {
        std::uint32_t v = static_cast<std::uint32_t>(data_[at]) |
                          static_cast<std::uint32_t>(data_[at + 1]) << 8 |
                          static_cast<std::uint32_t>(data_[at + 2]) << 16;
        return (v * 2654435761u) >> (32 - hash_bits_);
    }

    std::span<const std::uint8_t> data_;
    int n_;
    int hash_bits_ = 8;
    int window_ = 0;
    std::vector<std::int32_t> head_;
    std::unique_ptr<std::int32_t[]> previous_;
};

std::vector<Symbol> find_matches(std::span<const std::uint8_t> data) {
    const int n = static_cast<int>(data.size());
    std::vector<Symbol> symbols;
    symbols.reserve(data.size() / 8 + 16);
    MatchChains chains(data);
    for (int at = 0; at < n;) {
        const Match best = chains.longest(at);
        if (best.length >= kMinMatch) {
            symbols.push_back({static_cast<std::uint16_t>(best.length),
                               static_cast<std::uint16_t>(best.distance)});
            // The positions inside a long match are mostly a run whose start is known
            // already: only its last few go into the chains.
            int from = best.length > kMaxInsertedMatch ? best.length - kMinMatch : 0;
            if (from > 0)
                chains.insert(at);
            for (int k = from; k < best.length; ++k)
                chains.insert(at + k);
            at += best.length;
        } else {
            symbols.push_back({0, data[at]});
            chains.insert(at);
            ++at;
        }
    }
    return symbols;
}

// Bits written from the least significant first, as deflate packs them.
class BitWriter {
  public:
    explicit BitWriter(std::string& out) : out_(out) {}
    void put(std::uint32_t bits, int count) {
        buffer_ |= static_cast<std::uint64_t>(bits) << filled_;
        filled_ += count;
        while (filled_ >= 8) {
            out_ += static_cast<char>(buffer_ & 0xFF);
            buffer_ >>= 8;
            filled_ -= 8;
        }
    }
    void flush() {
        if (filled_ > 0)
            out_ += static_cast<char>(buffer_ & 0xFF);
        buffer_ = 0;
        filled_ = 0;
    }

  private:
    std::string& out_;
    std::uint64_t buffer_ = 0;
    int filled_ = 0;
};

// The code of one block: the lengths of its literal/length and distance codes.
struct BlockCode {
    std::vector<std::uint8_t> literal, distance;
};

BlockCode fixed_code() {
    BlockCode code;
    code.literal.resize(288);
    for (int s = 0; s < 288; ++s)
        code.literal[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    code.distance.assign(kDistanceCodes, 5);
    return code;
}

struct Frequencies {
    std::vector<std::uint32_t> literal = std::vector<std::uint32_t>(kLiteralCodes, 0);
    std::vector<std::uint32_t> distance = std::vector<std::uint32_t>(kDistanceCodes, 0);
    std::uint64_t extra_bits = 0;  // the same whichever code is used
};

Frequencies count(const std::vector<Symbol>& symbols) {
    Frequencies f;
    for (const Symbol& symbol : symbols) {
        if (symbol.length == 0) {
            ++f.literal[symbol.value];
            continue;
        }
        int l = length_code_index(symbol.length);
        int d = distance_code(symbol.value);
        ++f.literal[257 + l];
        ++f.distance[d];
        f.extra_bits += kLengthCodes[l].extra_bits + kDistanceRanges[d].extra_bits;
    }
    ++f.literal[kEndOfBlock];
    return f;
}

std::uint64_t coded_bits(const Frequencies& f, const BlockCode& code) {
    std::uint64_t bits = f.extra_bits;
    for (int s = 0; s < kLiteralCodes; ++s)
        bits += static_cast<std::uint64_t>(f.literal[s]) * code.literal[s];
    for (int s = 0; s < kDistanceCodes; ++s)
        bits += static_cast<std::uint64_t>(f.distance[s]) * code.distance[s];
    return bits;
}

// The code lengths of a dynamic block, run-length coded with the code-length alphabet:
// 0..15 a length, 16 the last length again 3..6 times, 17 and 18 runs of zeros.
struct LengthSymbol {
    std::uint8_t symbol, extra;
};
std::vector<LengthSymbol> run_lengths(const std::vector<std::uint8_t>& lengths) {
    std::vector<LengthSymbol> out;
    for (std::size_t i = 0; i < lengths.size();) {
        std::uint8_t length = lengths[i];
        std::size_t run = 1;
        while (i + run < lengths.size() && lengths[i + run] == length)
            ++run;
        i += run;
        if (length == 0) {
            for (; run >= 11; run -= std::min<std::size_t>(run, 138))
                out.push_back(
                    {18, static_cast<std::uint8_t>(std::min<std::size_t>(run, 138) - 11)});
            if (run >= 3) {
                out.push_back({17, static_cast<std::uint8_t>(run - 3)});
                run = 0;
            }
        } else {
            out.push_back({length, 0});
            --run;
            for (; run >= 3; run -= std::min<std::size_t>(run, 6))
                out.push_back({16, static_cast<std::uint8_t>(std::min<std::size_t>(run, 6) - 3)});
        }
        for (; run > 0; --run)
            out.push_back({length, 0});
    }
    return out;
}

constexpr std::array<int, kLengthCodeCodes> kLengthCodeOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                                11, 4,  12, 3, 13, 2, 14, 1, 15};
constexpr std::array<int, 19> kLengthSymbolExtra = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                    0, 0, 0, 0, 0, 0, 2, 3, 7};

// What a dynamic block sends before its data: the code lengths, coded.
struct DynamicHeader {
    int literal_count = 257, distance_count = 1, length_code_count = 4;
    std::vector<LengthSymbol> symbols;
    std::vector<std::uint8_t> length_code;
    std::uint64_t bits = 0;
};

DynamicHeader dynamic_header(const BlockCode& code) {
    DynamicHeader header;
    header.literal_count = kLiteralCodes;
    while (header.literal_count > 257 && code.literal[header.literal_count - 1] == 0)
        --header.literal_count;
    header.distance_count = kDistanceCodes;
    while (header.distance_count > 1 && code.distance[header.distance_count - 1] == 0)
        --header.distance_count;
    std::vector<std::uint8_t> all(code.literal.begin(),
                                  code.literal.begin() + header.literal_count);
    all.insert(all.end(), code.distance.begin(), code.distance.begin() + header.distance_count);
    header.symbols = run_lengths(all);
    std::vector<std::uint32_t> frequencies(kLengthCodeCodes, 0);
    for (const LengthSymbol& s : header.symbols)
        ++frequencies[s.symbol];
    // Two symbols at least, so that the code is whole (an inflater refuses a partial one).
    for (std::size_t s = 0; std::count(frequencies.begin(), frequencies.end(), 0u) > 17; ++s)
        frequencies[s] = std::max<std::uint32_t>(frequencies[s], 1);
    header.length_code = code_lengths(frequencies, 7);
    header.length_code_count = kLengthCodeCodes;
    while (header.length_code_count > 4 &&
           header.length_code[kLengthCodeOrder[header.length_code_count - 1]] == 0) {
        --header.length_code_count;
    }
    header.bits = 5 + 5 + 4 + 3 * static_cast<std::uint64_t>(header.length_code_count);
    for (const LengthSymbol& s : header.symbols)
        header.bits += header.length_code[s.symbol] + kLengthSymbolExtra[s.symbol];
    return header;
}

void write_symbols(BitWriter& bits, const std::vector<Symbol>& symbols, const BlockCode& code) {
    std::vector<std::uint16_t> literal = canonical_codes(code.literal);
    std::vector<std::uint16_t> distance = canonical_codes(code.distance);
    for (const Symbol& symbol : symbols) {
        if (symbol.length == 0) {
            bits.put(literal[symbol.value], code.literal[symbol.value]);
            continue;
        }
        int l = length_code_index(symbol.length);
        bits.put(literal[257 + l], code.literal[257 + l]);
        bits.put(static_cast<std::uint32_t>(symbol.length - kLengthCodes[l].base),
                 kLengthCodes[l].extra_bits);
        int d = distance_code(symbol.value);
        bits.put(distance[d], code.distance[d]);
        bits.put(static_cast<std::uint32_t>(symbol.value - kDistanceRanges[d].base),
                 kDistanceRanges[d].extra_bits);
    }
    bits.put(literal[kEndOfBlock], code.literal[kEndOfBlock]);
}

}  // namespace

std::string zlib_compress(std::span<const std::uint8_t> data) {
    std::string out;
    out += static_cast<char>(0x78);  // deflate, 32 KB window
    out += static_cast<char>(0x01);  // no dictionary; the check bits make 0x7801 a multiple of 31
    std::vector<Symbol> symbols = find_matches(data);
    Frequencies frequencies = count(symbols);
    // Every code gets two symbols at least, so that each is a whole Huffman code.
    if (std::count_if(frequencies.distance.begin(), frequencies.distance.end(),
                      [](std::uint32_t f) { return f > 0; }) < 2) {
        frequencies.distance[0] = std::max<std::uint32_t>(frequencies.distance[0], 1);
        frequencies.distance[1] = std::max<std::uint32_t>(frequencies.distance[1], 1);
    }
    BlockCode own{code_lengths(frequencies.literal, 15), code_lengths(frequencies.distance, 15)};
    DynamicHeader header = dynamic_header(own);
    BlockCode fixed = fixed_code();
    bool use_own = header.bits + coded_bits(frequencies, own) < coded_bits(frequencies, fixed);

    BitWriter bits(out);
    bits.put(1, 1);  // the last block
    if (!use_own) {
        bits.put(1, 2);
        write_symbols(bits, symbols, fixed);
    } else {
        bits.put(2, 2);
        bits.put(static_cast<std::uint32_t>(header.literal_count - 257), 5);
        bits.put(static_cast<std::uint32_t>(header.distance_count - 1), 5);
        bits.put(static_cast<std::uint32_t>(header.length_code_count - 4), 4);
        for (int i = 0; i < header.length_code_count; ++i)
            bits.put(header.length_code[kLengthCodeOrder[i]], 3);
        std::vector<std::uint16_t> length_codes = canonical_codes(header.length_code);
        for (const LengthSymbol& s : header.symbols) {
            bits.put(length_codes[s.symbol], header.length_code[s.symbol]);
            bits.put(s.extra, kLengthSymbolExtra[s.symbol]);
        }
        write_symbols(bits, symbols, own);
    }
    bits.flush();
    std::uint32_t check = adler32(data);
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((check >> shift) & 0xFF);
    return out;
}

}  // namespace console
