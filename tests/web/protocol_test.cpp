// The messages of a page, as the server reads them: every kind, and what no page sends.
#include "web/protocol.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace web;

// Comparing whole variants checks the kind and the fields at once. The first argument is false for
// a text message and true for one of raw bytes.
TEST(ClientMessage, ReadsWhatThePageSends) {
    // The four numbers are columns, rows, width and height; the code and the name stay empty when
    // nothing follows them.
    EXPECT_EQ(decode_client_message(false, "hello 80 30 720 540"),
              ClientMessage(Hello{{80, 30, 720, 540}, "", ""}));
    // The code is the rest of the line after the size, kept as typed, spaces inside it included.
    EXPECT_EQ(decode_client_message(false, "hello 80 30 0 0 7-Б класс"),
              ClientMessage(Hello{{80, 30, 0, 0}, "7-Б класс", ""}));
    // The name after a line feed, its blanks round it trimmed.
    EXPECT_EQ(decode_client_message(false, "hello 80 30 0 0 7-Б класс\n Маша К. "),
              ClientMessage(Hello{{80, 30, 0, 0}, "7-Б класс", "Маша К."}));
    // A line feed straight after the size leaves the code empty and still brings a name.
    EXPECT_EQ(decode_client_message(false, "hello 80 30 0 0\nместо 12"),
              ClientMessage(Hello{{80, 30, 0, 0}, "", "место 12"}));
    EXPECT_EQ(decode_client_message(false, "size 80 30 880 660"),
              ClientMessage(Resize{{80, 30, 880, 660}}));
    const std::string secret(kSecretLength, 'a');
    EXPECT_EQ(decode_client_message(false, "resume 12 " + secret + " 80 30 640 510"),
              ClientMessage(Resume{12, secret, {80, 30, 640, 510}}));
    EXPECT_EQ(decode_client_message(false, "ping"), ClientMessage(Ping{}));
    // Keys are bytes, whatever they hold.
    std::string keys("\x1b[A\0\xff", 5);
    // The length 5 is given above because the string holds a zero byte, at which a plain literal
    // would end; that byte and 0xff, which never occurs in UTF-8, must come through unchanged.
    EXPECT_EQ(decode_client_message(true, keys), ClientMessage(Input{keys}));
}

TEST(ClientMessage, RefusesWhatNoPageSends) {
    // The form is as strict as the range: one space between numbers, digits with no sign, nothing
    // left over, the kind in lower case.
    const char* cases[] = {
        "",                         // nothing
        "hello",                    // no size
        "hello 80 30 720",          // part of one
        "hello 0 0 0 0",            // no terminal
        "hello 10000 10000 0 0",    // no terminal either
        "hello 80 30 -1 0",         // a sign
        "hello 80 30 99999 0",      // beyond any screen
        "hello +80 30 0 0",         //
        "hello 80  30 0 0",         // two spaces
        "size 80 30 720 540 more",  // something after the size
        "size 0 0 0 0",             //
        "size 10000 10000 0 0",     //
        "size 80x30",               //
        "resize 80 30 0 0",         // unknown kind
        "HELLO 80 30 0 0",          //
    };
    for (const char* text : cases) {
        EXPECT_TRUE(std::holds_alternative<Invalid>(decode_client_message(false, text))) << text;
    }
    // This secret has the right length and letters, so that each case below fails for its own
    // reason.
    const std::string secret(kSecretLength, 'Z');
    // A leading zero is refused, so a session's number has one spelling. 99999999999999999999 does
    // not fit in 64 bits, whose largest value is 18446744073709551615. The secret ending in an
    // equals sign has the right length, which leaves that sign as its only fault.
    const std::string resumes[] = {
        "resume 12 " + secret,                                   // no size
        "resume 0 " + secret + " 80 30 0 0",                     // no session has 0
        "resume 012 " + secret + " 80 30 0 0",                   //
        "resume -1 " + secret + " 80 30 0 0",                    //
        "resume 99999999999999999999 " + secret + " 80 30 0 0",  // beyond any number
        "resume 12 " + secret.substr(1) + " 80 30 0 0",          // a secret too short
        "resume 12 " + secret + "Z 80 30 0 0",                   // or too long
        "resume 12 " + secret.substr(1) + "= 80 30 0 0",         // not base64url
        "resume 12 " + secret + " 80 30 0 0 more",               //
        "ping ",                                                 //
        "ping 1",                                                //
    };
    for (const std::string& text : resumes)
        EXPECT_TRUE(std::holds_alternative<Invalid>(decode_client_message(false, text))) << text;
    // An empty message of keys is Invalid, not an Input with nothing in it.
    EXPECT_TRUE(std::holds_alternative<Invalid>(decode_client_message(true, "")));
    // The size is good here: it is the 2000 characters in the code's place that are refused.
    EXPECT_TRUE(std::holds_alternative<Invalid>(
        decode_client_message(false, "hello 80 30 0 0 " + std::string(2000, 'x'))));
}

// The limits themselves are accepted and one step beyond is refused. Each refusal breaks a single
// limit, so a failure shows which comparison is off.
TEST(ClientMessage, SizesAtTheirLimits) {
    auto size = [](int columns, int rows, int width, int height) {
        return "size " + std::to_string(columns) + " " + std::to_string(rows) + " " +
               std::to_string(width) + " " + std::to_string(height);
    };
    EXPECT_TRUE(std::holds_alternative<Resize>(
        decode_client_message(false, size(kMinColumns, kMinRows, 0, 0))));
    EXPECT_TRUE(std::holds_alternative<Resize>(
        decode_client_message(false, size(kMaxColumns, kMaxRows, kMaxPixels, kMaxPixels))));
    EXPECT_TRUE(std::holds_alternative<Invalid>(
        decode_client_message(false, size(kMinColumns - 1, kMinRows, 0, 0))));
    EXPECT_TRUE(std::holds_alternative<Invalid>(
        decode_client_message(false, size(kMaxColumns, kMaxRows + 1, 0, 0))));
    EXPECT_TRUE(std::holds_alternative<Invalid>(
        decode_client_message(false, size(80, 30, kMaxPixels + 1, 0))));
}

TEST(ClientMessage, NamesAsAPersonTypedThem) {
    const std::string too_long = "hello 80 30 0 0\n" + std::string(kMaxNameLength + 1, 'x');
    // Each goes after the line feed, where the name is read. As bytes, d0 is the first half of a
    // two-byte letter, c0 af a slash spelled in two bytes, ed a0 80 is U+D800, e2 80 ae is U+202E
    // and c2 85 is U+0085.
    const std::string names[] = {
        "Вася\tПупкин",      // a control character
        "Вася\x7f",          // delete
        "Вася\nПупкин",      // a second line
        "\xd0",              // cut short
        "\xc0\xaf",          // overlong
        "\xed\xa0\x80",      // a surrogate
        "\xe2\x80\xaeашаМ",  // the direction turned
        "\xc2\x85",          // a control of Latin-1
    };
    for (const std::string& name : names) {
        EXPECT_TRUE(std::holds_alternative<Invalid>(
            decode_client_message(false, "hello 80 30 0 0\n" + name)))
            << name;
    }
    EXPECT_TRUE(std::holds_alternative<Invalid>(decode_client_message(false, too_long)));
    // Forty letters of two bytes each are forty characters.
    std::string forty;
    // Each Ж takes two bytes, so the text is twice kMaxNameLength bytes long, and a limit counted
    // in bytes would refuse it.
    for (std::size_t i = 0; i < kMaxNameLength; ++i)
        forty += "Ж";
    EXPECT_EQ(typed_line(forty, kMaxNameLength), forty);
    // Blanks alone are trimmed to an empty text.
    EXPECT_EQ(typed_line("   ", kMaxNameLength), "");
    // The blank inside a name stays, and a character of four bytes is accepted.
    EXPECT_EQ(typed_line("😀 emoji", kMaxNameLength), "😀 emoji");
}

TEST(TeacherMessage, ReadsWhatTheTeachersPageSends) {
    const std::string token(kSecretLength, 'T');
    struct Case {
        std::string text;
        TeacherMessage message;
    };
    // The space after the kind matters even when nothing follows: a bare "teacher" or "message" is
    // refused below, while with the space it carries an empty text. "watch 0" is read, though a
    // resume with 0 is refused.
    const Case cases[] = {
        {"teacher код учителя", TeacherCode{"код учителя"}},
        {"teacher ", TeacherCode{""}},
        {"teacher-back " + token, TeacherBack{token}},
        {"watch 12", WatchLearner{12}},
        {"watch 0", WatchLearner{0}},
        {"message 5 минут до конца урока", ClassMessage{"5 минут до конца урока"}},
        {"message ", ClassMessage{""}},
        {"ping", Ping{}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode_teacher_message(false, c.text), c.message) << c.text;
    // A learner's kind such as hello is refused here, and so is a class message of 201 characters.
    const std::string refused[] = {
        "teacher",
        "teacher-back " + token.substr(1),
        "watch",
        "watch -1",
        "watch 01",
        "watch x",
        "message",
        "message a\tb",
        "message " + std::string(201, 'x'),
        "hello 80 30 0 0",
        "ping 1",
        "",
    };
    for (const std::string& text : refused)
        EXPECT_TRUE(std::holds_alternative<Invalid>(decode_teacher_message(false, text))) << text;
    // Keys have no way from the teacher's page.
    EXPECT_TRUE(std::holds_alternative<Invalid>(decode_teacher_message(true, "x")));
}

// The kind is a single word, hyphenated where it needs two, so the first space parts it from the
// text; class_message puts its number between them.
TEST(Notice, KindThenText) {
    EXPECT_EQ(notice_message(NoticeKind::Busy, "Все места заняты."), "busy Все места заняты.");
    EXPECT_EQ(notice_message(NoticeKind::Ended, "x"), "ended x");
    EXPECT_EQ(notice_message(NoticeKind::CodeWrong, "x"), "code-wrong x");
    EXPECT_EQ(notice_message(NoticeKind::Gone, "x"), "gone x");
    EXPECT_EQ(session_message(7, "secret"), "session 7 secret");
    EXPECT_EQ(notice_message(NoticeKind::CodeAndName, "x"), "code-name x");
    EXPECT_EQ(class_message(3, "5 минут"), "message 3 5 минут");
}

}  // namespace
