/*
 * Turns symbol counts into the bit patterns that deflate writes, in two steps linked only by the
 * vector of lengths. The first joins the two lightest nodes until one tree is left and takes each
 * symbol's depth as its length, starting again with flatter counts when a length passes the limit.
 * The second numbers the symbols from the lengths alone, so a decoder that is given the lengths
 * arrives at the same codes.
 */
#include "console/graphics/huffman.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <queue>
#include <utility>

namespace console {

// A code too long makes the frequencies flatter until none is.
std::vector<std::uint8_t> code_lengths(std::vector<std::uint32_t> frequencies, int max_bits) {
    const std::size_t count = frequencies.size();
    std::vector<std::uint8_t> lengths(count, 0);
    for (;;) {
        // Nodes: the symbols first, then the joined ones; parent of each, -1 for the root.
        std::vector<int> parent;
        using Entry = std::pair<std::uint64_t, int>;  // weight, node
        // Equal weights come out in order of node number, so the same counts give the same lengths
        // on each run.
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
        std::vector<int> node_of(count, -1);
        for (std::size_t s = 0; s < count; ++s) {
            if (frequencies[s] == 0)
                continue;
            node_of[s] = static_cast<int>(parent.size());
            queue.emplace(frequencies[s], static_cast<int>(parent.size()));
            parent.push_back(-1);
        }
        // A lone symbol would be the root at depth 0, which reads as unused, hence its 1 bit. With
        // no symbols, the size minus one below would wrap.
        if (parent.size() < 2) {
            for (std::size_t s = 0; s < count; ++s)
                lengths[s] = node_of[s] >= 0 ? 1 : 0;
            return lengths;
        }
        while (queue.size() > 1) {
            auto [weight_a, a] = queue.top();
            queue.pop();
            auto [weight_b, b] = queue.top();
            queue.pop();
            int joined = static_cast<int>(parent.size());
            parent.push_back(-1);
            parent[static_cast<std::size_t>(a)] = joined;
            parent[static_cast<std::size_t>(b)] = joined;
            queue.emplace(weight_a + weight_b, joined);
        }
        // Depths: parents come after their children, so one pass from the root down.
        std::vector<int> depth(parent.size(), 0);
        // The root, last in the list, is skipped: its parent is -1, no valid index.
        for (std::size_t node = parent.size() - 1; node-- > 0;)
            depth[node] = depth[static_cast<std::size_t>(parent[node])] + 1;
        int longest = 0;
        for (std::size_t s = 0; s < count; ++s) {
            lengths[s] =
                node_of[s] >= 0
                    ? static_cast<std::uint8_t>(depth[static_cast<std::size_t>(node_of[s])])
                    : 0;
            longest = std::max<int>(longest, lengths[s]);
        }
        if (longest <= max_bits)
            return lengths;
        // Rounding up keeps a used symbol at 1 or more. With max_bits 2, counts 1, 1, 2, 4 give
        // lengths 3, 3, 2, 1; halved to 1, 1, 1, 2 they give 2 each. Counts all at 1 flatten no
        // further, so max_bits must have room for a balanced tree.
        for (std::uint32_t& f : frequencies)
            if (f > 0)
                f = (f + 1) / 2;
    }
}

namespace {

// The low `length` bits of `code` (at most 16) in reverse order, by a table of reversed bytes.
int reversed_bits(int code, int length) {
    static constexpr auto kReversed = [] {
        std::array<std::uint8_t, 256> reversed{};
        for (int byte = 0; byte < 256; ++byte)
            for (int bit = 0; bit < 8; ++bit)
                if ((byte >> bit & 1) != 0)
                    reversed[static_cast<std::size_t>(byte)] |=
                        static_cast<std::uint8_t>(0x80 >> bit);
        return reversed;
    }();
    // The low byte reversed becomes the high one: 110 of length 3 gives 0x6000, and shifted down
    // by 13, 011.
    const int whole = kReversed[static_cast<std::size_t>(code & 0xFF)] << 8 |
                      kReversed[static_cast<std::size_t>(code >> 8 & 0xFF)];
    return whole >> (16 - length);
}

}  // namespace

std::vector<std::uint16_t> canonical_codes(const std::vector<std::uint8_t>& lengths) {
    // Lengths index these arrays, so none may exceed 15.
    std::array<int, 16> length_count{};
    for (std::uint8_t length : lengths)
        ++length_count[length];
    // Unused symbols take no code and must not push up the first one.
    length_count[0] = 0;
    std::array<int, 16> next{};
    for (int bits = 1, code = 0; bits < 16; ++bits) {
        // Lengths 2, 1, 3, 3 give first codes 0, 2 and 6 for 1, 2 and 3 bits.
        code = (code + length_count[bits - 1]) << 1;
        next[bits] = code;
    }
    std::vector<std::uint16_t> codes(lengths.size(), 0);
    for (std::size_t s = 0; s < lengths.size(); ++s) {
        int length = lengths[s];
        if (length == 0)
            continue;
        // Symbols of equal length take consecutive codes in symbol order, counted up before the
        // reversal.
        codes[s] = static_cast<std::uint16_t>(reversed_bits(next[length]++, length));
    }
    return codes;
}

}  // namespace console
