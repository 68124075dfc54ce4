// What a page and the server say to each other over a tab's WebSocket.
//
// The page sends binary messages with the bytes of keys and of the terminal's answers, which go
// to the pty as they are, and one-line text messages for the rest:
//   "hello COLUMNS ROWS WIDTH HEIGHT[ CODE]"  first, once: the terminal's size in cells and in
//                                             pixels (0 when unknown), and the class's code
//   "size COLUMNS ROWS WIDTH HEIGHT"          the terminal's size changed
// The server sends the program's output as binary messages and notices as text messages
// "KIND TEXT", the text in Russian for the learner (see `ServerNotice`).
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace web {

// The largest message a page may send; a paste is sent in pieces below it.
inline constexpr std::size_t kMaxClientMessage = 64 * 1024;

struct TerminalSize {
    int columns = 80;
    int rows = 30;
    int width_px = 0;
    int height_px = 0;

    friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// The sizes a terminal may have: a page always has 80 x 30; anything far outside is no
// terminal's.
inline constexpr int kMinColumns = 20, kMaxColumns = 400;
inline constexpr int kMinRows = 10, kMaxRows = 200;
inline constexpr int kMaxPixels = 16384;

struct Hello {
    TerminalSize size;
    std::string access_code;  // empty when none was given

    friend bool operator==(const Hello&, const Hello&) = default;
};
struct Resize {
    TerminalSize size;

    friend bool operator==(const Resize&, const Resize&) = default;
};
struct Input {
    std::string_view bytes;

    friend bool operator==(const Input&, const Input&) = default;
};
// A message that is none of these; `reason` says why, for the log.
struct Invalid {
    std::string_view reason;

    friend bool operator==(const Invalid&, const Invalid&) = default;
};
using ClientMessage = std::variant<Hello, Resize, Input, Invalid>;

// Reads one message as the page sent it: `binary` tells a binary message from a text one. The
// result may view into `payload`.
ClientMessage decode_client_message(bool binary, std::string_view payload);

enum class NoticeKind {
    CodeNeeded,    // the class's code is asked for
    CodeWrong,     // the code given was wrong
    CodeTooOften,  // too many wrong codes from this address just now
    Busy,          // every place is taken
    Ended,         // the program ended
    Idle,          // nobody typed for too long
    Stopped,       // the server is stopping
    BadMessage,    // the page sent something this server does not understand
    StartFailed,   // the program could not be started
};

// A notice as sent: "KIND TEXT".
std::string notice_message(NoticeKind kind, std::string_view text);
std::string_view notice_name(NoticeKind kind);

}  // namespace web
