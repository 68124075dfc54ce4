// The terminal's answers to the start-up queries, read among keys typed meanwhile, with the
// start-up questions awaited. The first byte chooses the case. Any bytes, fed at times the
// input chooses, with sequences given up on as they stall: nothing but the answers is taken,
// so the keys come out in order as a part of what came in, a cell size is one a terminal could
// have, and the state kept in the run's memory stays sound. Keys with the answers put among
// them at places the input chooses: the keys come out whole and in order, and every answer is
// understood.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/present/terminal/probe.h"

namespace {

using console::term::ProbeReader;
using console::term::ProbeState;

ProbeState asked_at_start_up() {
    ProbeState state;
    std::string queries;
    console::term::append_start_up_queries(queries, console::TerminalAbilities{}, state, 0);
    return state;
}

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
    ProbeState state = asked_at_start_up();
    ProbeReader reader(state);
    std::string keys;
    std::int64_t now = 0;
    for (char c : bytes) {
        // A byte 0xFF stands for a pause: time passes, and a sequence under way stalls.
        if (static_cast<unsigned char>(c) == 0xFF) {
            now += 1000;
            reader.stalled(now);
        } else {
            reader.feed(static_cast<std::uint8_t>(c), now);
        }
        keys += reader.take_keys();
        console::term::Answers answers = reader.take_answers();
        check((answers.cell_width_px == 0) == (answers.cell_height_px == 0));
        check(answers.cell_width_px == 0 ||
              console::sound_cell_size(answers.cell_width_px, answers.cell_height_px));
        check(state.sound());
    }
    check(is_subsequence(keys, bytes));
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
    ProbeState state = asked_at_start_up();
    ProbeReader reader(state);
    for (char c : stream)
        reader.feed(static_cast<std::uint8_t>(c), 0);
    check(reader.take_keys() == keys);
    console::term::Answers answers = reader.take_answers();
    check(answers.finished && answers.kitty_graphics && answers.sixel);
    check(answers.cell_width_px == 8 && answers.cell_height_px == 16);
    check(!state.awaiting_any());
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
