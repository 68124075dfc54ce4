// What a page and the server say to each other over a tab's WebSocket.
//
// The page sends binary messages with the bytes of keys and of the terminal's answers, which go
// to the pty as they are, and one-line text messages for the rest:
//   "hello COLUMNS ROWS WIDTH HEIGHT[ CODE]"  first, for a new session: the terminal's size in
//                                             cells and in pixels (0 when unknown), and the
//                                             class's code
//   "resume NUMBER SECRET COLUMNS ROWS WIDTH HEIGHT"
//                                             first, instead: back to the session the server
//                                             named with that number and secret
//   "size COLUMNS ROWS WIDTH HEIGHT"          the terminal's size changed
//   "ping"                                    the page's heartbeat; the server answers "pong"
// The server sends the program's output as binary messages and text messages "KIND TEXT":
//   "session NUMBER SECRET"  the session the tab has now, before any of its output; the page
//                            keeps it for coming back after a drop or a reload
//   "pong"                   the answer to "ping"
//   notices                  the last message of a connection, the text in Russian for the
//                            learner (see `NoticeKind`)
// A page passes over kinds it does not know, so that new ones can be added.
#pragma once

#include <cstdint>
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

// The close code of a page that gives up on a connection that went silent, to come back on
// another: its session waits for it as for a dropped one.
inline constexpr unsigned short kReconnectingCloseCode = 4000;

// A session's secret as the server makes it: this many random bytes, in base64url.
inline constexpr std::size_t kSecretBytes = 32;
inline constexpr std::size_t kSecretLength = 43;

struct Hello {
    TerminalSize size;
    std::string access_code;  // empty when none was given

    friend bool operator==(const Hello&, const Hello&) = default;
};
struct Resume {
    std::uint64_t number = 0;
    std::string secret;
    TerminalSize size;

    friend bool operator==(const Resume&, const Resume&) = default;
};
struct Resize {
    TerminalSize size;

    friend bool operator==(const Resize&, const Resize&) = default;
};
struct Ping {
    friend bool operator==(const Ping&, const Ping&) = default;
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
using ClientMessage = std::variant<Hello, Resume, Resize, Ping, Input, Invalid>;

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
    Gone,          // the session to resume has ended, or never was
    Taken,         // another tab has taken the session over
};

// A notice as sent: "KIND TEXT".
std::string notice_message(NoticeKind kind, std::string_view text);
std::string_view notice_name(NoticeKind kind);

// "session NUMBER SECRET".
std::string session_message(std::uint64_t number, std::string_view secret);
inline constexpr std::string_view kPongMessage = "pong";

}  // namespace web
