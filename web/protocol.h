// What a page and the server say to each other over a tab's WebSocket.
//
// The page sends binary messages with the bytes of keys and of the terminal's answers, which go
// to the pty as they are, and one-line text messages for the rest:
//   "hello COLUMNS ROWS WIDTH HEIGHT[ CODE][\nNAME]"
//                                             first, for a new session: the terminal's size in
//                                             cells and in pixels (0 when unknown), the
//                                             class's code, and after a line feed (which no
//                                             code holds) the learner's name
//   "resume NUMBER SECRET COLUMNS ROWS WIDTH HEIGHT"
//                                             first, instead: back to the session the server
//                                             named with that number and secret
//   "size COLUMNS ROWS WIDTH HEIGHT"          the terminal's size changed
//   "ping"                                    the page's heartbeat; the server answers "pong"
// The server sends the program's output as binary messages and text messages "KIND TEXT":
//   "session NUMBER SECRET"  the session the tab has now, before any of its output; the page
//                            keeps it for coming back after a drop or a reload
//   "pong"                   the answer to "ping"
//   "message NUMBER TEXT"    the teacher's message to the class, shown until dismissed; the
//                            same number with no text takes it away
//   notices                  the last message of a connection, the text in Russian for the
//                            learner (see `NoticeKind`)
// A page passes over kinds it does not know, so that new ones can be added.
//
// The teacher's page has a WebSocket of its own, which reaches no session's pty. It sends text
// messages only:
//   "teacher CODE"           first: the teacher's code
//   "teacher-back TOKEN"     first, instead: the token the server gave a page let in before
//   "watch NUMBER"           the learner shown large (0: none)
//   "message TEXT"           a one-line message to the class ("" takes it away)
//   "ping"                   the heartbeat, answered "pong"
// The server sends the class as text messages:
//   "teacher TOKEN"          let in: the token comes back after a reload or a drop
//   "learner JSON"           a learner, new or changed: {"number", "name", "state"
//                            ("connected", "kept" while its tab is away, "left"), "program",
//                            "idle" (milliseconds since the last key)}
//   "gone NUMBER"            a learner's tile is to go
//   "message NUMBER TEXT"    the class's message now
//   "pong", notices          as to a learner's page
// and the learners' screens as binary messages: the session's number (8 bytes, most
// significant first), then a PNG picture of the screen.
#pragma once

#include <cstdint>
#include <optional>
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

// The longest name a learner may give, and message a teacher may send, in characters.
inline constexpr std::size_t kMaxNameLength = 40;
inline constexpr std::size_t kMaxClassMessageLength = 200;

struct Hello {
    TerminalSize size;
    std::string access_code;  // empty when none was given
    std::string name;         // empty when none was given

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

struct TeacherCode {
    std::string code;

    friend bool operator==(const TeacherCode&, const TeacherCode&) = default;
};
struct TeacherBack {
    std::string token;

    friend bool operator==(const TeacherBack&, const TeacherBack&) = default;
};
struct WatchLearner {
    std::uint64_t number = 0;  // 0: none

    friend bool operator==(const WatchLearner&, const WatchLearner&) = default;
};
struct ClassMessage {
    std::string text;  // "" takes the message away

    friend bool operator==(const ClassMessage&, const ClassMessage&) = default;
};
using TeacherMessage =
    std::variant<TeacherCode, TeacherBack, WatchLearner, ClassMessage, Ping, Invalid>;

// Reads one message of the teacher's page.
TeacherMessage decode_teacher_message(bool binary, std::string_view payload);

// A line of text as a person typed it, for others to read: valid UTF-8 without control
// characters, at most `longest` characters once the blanks around it are trimmed; nothing for
// anything else.
std::optional<std::string> typed_line(std::string_view text, std::size_t longest);

enum class NoticeKind {
    CodeNeeded,    // the class's code is asked for
    NameNeeded,    // the learner's name is asked for
    CodeAndName,   // both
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
// "message NUMBER TEXT".
std::string class_message(std::uint64_t number, std::string_view text);
inline constexpr std::string_view kPongMessage = "pong";

}  // namespace web
