// The terminal's answers to the start-up queries, read among keys typed meanwhile. The first
// byte chooses the case. Any bytes: nothing but the answers is taken, so the keys come out in
// order as a part of what came in, and a cell size is one a terminal could have. Keys with the
// three answers put among them at places the input chooses: the keys come out whole and in
// order, and every answer is understood.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/present/terminal/probe.h"

namespace {

using console::term::ProbeReader;

void check(bool holds) {
    if (!holds)
        std::abort();
}

// Whether `part` is what is left of `whole` with some of its bytes taken out.
bool is_subsequence(std::string_view part, std::string_view whole) {
    std::size_t at = 0;
    for (char c : whole) {
        if (at < part.size() && part[at] == c)
            ++at;
    }
    return at == part.size();
}

void any_bytes(std::string_view bytes) {
    ProbeReader reader;
    for (char c : bytes)
        reader.feed(static_cast<std::uint8_t>(c));
    std::string keys = reader.take_keys();
    check(is_subsequence(keys, bytes));
    check((reader.cell_width_px == 0) == (reader.cell_height_px == 0));
    check(reader.cell_width_px < 1000 && reader.cell_height_px < 1000);
}

void answers_among_keys(std::string_view input) {
    constexpr std::string_view kAnswers[] = {"\x1b_Gi=31;OK\x1b\\", "\x1b[6;16;8t",
                                             "\x1b[?62;4;22c"};
    std::string keys, stream;
    std::size_t next_answer = 0;
    for (char c : input) {
        // A byte below 3 puts the next answer here; an Escape would begin a sequence of the
        // learner's own, which is another case.
        if (static_cast<unsigned char>(c) < 3 && next_answer < 3) {
            stream += kAnswers[next_answer++];
        } else if (c != '\x1b') {
            keys += c;
            stream += c;
        }
    }
    while (next_answer < 3)
        stream += kAnswers[next_answer++];
    ProbeReader reader;
    for (char c : stream)
        reader.feed(static_cast<std::uint8_t>(c));
    check(reader.take_keys() == keys);
    check(reader.complete() && reader.kitty_graphics && reader.sixel);
    check(reader.cell_width_px == 8 && reader.cell_height_px == 16);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1)
        answers_among_keys(rest);
    else
        any_bytes(rest);
    return 0;
}
