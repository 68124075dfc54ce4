#include "console/present/terminal/probe.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "console/present/terminal/escapes.h"

namespace console::term {
namespace {

constexpr int kProbeTimeoutMs = 100;    // for a terminal that does not answer
constexpr int kProbeAnsweringMs = 400;  // more, at most, for one that has begun to

bool colorterm_says_direct_colour() {
    const char* value = std::getenv("COLORTERM");
    if (value == nullptr)
        return false;
    std::string_view v(value);
    return v == "truecolor" || v == "24bit";
}

int milliseconds_left(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

}  // namespace

void ProbeReader::feed(std::uint8_t byte) {
    constexpr std::uint8_t kEscape = 0x1B;
    constexpr std::size_t kLongestAnswer = 512;
    if (pending_.empty()) {
        if (byte == kEscape) {
            pending_ += static_cast<char>(byte);
        } else {
            keys_ += static_cast<char>(byte);
        }
        return;
    }
    pending_ += static_cast<char>(byte);
    char kind = pending_[1];
    bool finished = false;
    if (kind == '_' || kind == 'P' || kind == ']') {
        // String answers end with ST (ESC \) or BEL.
        finished = pending_.size() > 2 &&
                   (byte == 0x07 || (byte == '\\' && pending_[pending_.size() - 2] == kEscape));
    } else if (kind == '[') {
        finished = pending_.size() > 2 && byte >= 0x40 && byte <= 0x7E;
    } else {
        keys_ += pending_;  // Escape then a key: the learner's
        pending_.clear();
        return;
    }
    if (finished) {
        answer(pending_);
        pending_.clear();
    } else if (pending_.size() > kLongestAnswer) {
        pending_.clear();  // junk: nothing a key or an answer would be
    }
}

void ProbeReader::answer(std::string_view sequence) {
    if (sequence.starts_with(escapes::kKittyCommand)) {
        kitty_graphics = kitty_graphics || (sequence.find("i=31") != std::string_view::npos &&
                                            sequence.find(";OK") != std::string_view::npos);
        return;
    }
    if (sequence.starts_with(escapes::kCsi) && sequence.size() > 3) {
        std::string_view body = sequence.substr(2, sequence.size() - 3);
        char final_byte = sequence.back();
        std::vector<int> numbers;
        bool private_marker = !body.empty() && body.front() == '?';
        if (private_marker)
            body.remove_prefix(1);
        bool numeric = true;
        while (numeric) {
            std::size_t end = body.find(';');
            std::string_view part = body.substr(0, end);
            int value = 0;
            auto [last, error] = std::from_chars(part.data(), part.data() + part.size(), value);
            numeric = error == std::errc{} && last == part.data() + part.size();
            if (numeric)
                numbers.push_back(value);
            if (end == std::string_view::npos)
                break;
            body.remove_prefix(end + 1);
        }
        if (numeric && private_marker && final_byte == 'c') {
            for (std::size_t i = 1; i < numbers.size(); ++i)
                sixel = sixel || numbers[i] == 4;
            complete_ = true;
            return;
        }
        if (numeric && !private_marker && final_byte == 't' && numbers.size() == 3 &&
            numbers[0] == 6) {
            if (numbers[1] > 0 && numbers[1] < 1000 && numbers[2] > 0 && numbers[2] < 1000) {
                cell_height_px = static_cast<std::uint16_t>(numbers[1]);
                cell_width_px = static_cast<std::uint16_t>(numbers[2]);
            }
            return;
        }
    }
    keys_ += sequence;  // not an answer: a key typed meanwhile
}

std::string ProbeReader::take_keys() {
    std::string keys = std::move(keys_);
    keys += pending_;
    keys_.clear();
    pending_.clear();
    return keys;
}

bool terminal_is_dumb() {
    const char* term = std::getenv("TERM");
    return term != nullptr && std::string_view(term) == "dumb";
}

TerminalAbilities probe_terminal(TerminalWriter& writer, bool keys_on_terminal,
                                 std::string& typed_ahead) {
    TerminalAbilities abilities;
    abilities.probed = true;
    abilities.colours = colorterm_says_direct_colour() ? ColourDepth::Direct : ColourDepth::Ansi16;
    if (keys_on_terminal && !terminal_is_dumb()) {
        writer.send(escapes::kProbeQueries);
        ProbeReader reader;
        auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kProbeTimeoutMs);
        const auto last_chance = deadline + std::chrono::milliseconds(kProbeAnsweringMs);
        while (!reader.complete() && !writer.failed()) {
            pollfd waiting{STDIN_FILENO, POLLIN, 0};
            int ready = poll(&waiting, 1, milliseconds_left(deadline));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0 || !(waiting.revents & POLLIN))
                break;
            char bytes[256];
            // Answers come whole, so reading more than one byte here is safe: anything
            // after the last answer is kept for the keyboard.
            ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
            if (got <= 0)
                break;
            for (ssize_t i = 0; i < got; ++i)
                reader.feed(static_cast<std::uint8_t>(bytes[i]));
            // A terminal that has begun to answer gets a little longer for the rest.
            deadline = std::min(last_chance, std::chrono::steady_clock::now() +
                                                 std::chrono::milliseconds(kProbeTimeoutMs));
        }
        typed_ahead += reader.take_keys();
        if (reader.kitty_graphics) {
            abilities.pixels = PixelProtocol::Kitty;
        } else if (reader.sixel) {
            abilities.pixels = PixelProtocol::Sixel;
        }
        abilities.cell_width_px = reader.cell_width_px;
        abilities.cell_height_px = reader.cell_height_px;
    }
    winsize size{};
    if (abilities.cell_width_px == 0 && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
        size.ws_col > 0 && size.ws_row > 0 && size.ws_xpixel > 0 && size.ws_ypixel > 0) {
        abilities.cell_width_px = static_cast<std::uint16_t>(size.ws_xpixel / size.ws_col);
        abilities.cell_height_px = static_cast<std::uint16_t>(size.ws_ypixel / size.ws_row);
    }
    return abilities;
}

}  // namespace console::term
