// The messages of a page, as the server reads them: every kind, and what no page sends.
#include "web/protocol.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace web;

TEST(ClientMessage, ReadsWhatThePageSends) {
    EXPECT_EQ(decode_client_message(false, "hello 80 30 720 540"),
              ClientMessage(Hello{{80, 30, 720, 540}, ""}));
    EXPECT_EQ(decode_client_message(false, "hello 80 30 0 0 7-Б класс"),
              ClientMessage(Hello{{80, 30, 0, 0}, "7-Б класс"}));
    EXPECT_EQ(decode_client_message(false, "size 80 30 880 660"),
              ClientMessage(Resize{{80, 30, 880, 660}}));
    const std::string secret(kSecretLength, 'a');
    EXPECT_EQ(decode_client_message(false, "resume 12 " + secret + " 80 30 640 510"),
              ClientMessage(Resume{12, secret, {80, 30, 640, 510}}));
    EXPECT_EQ(decode_client_message(false, "ping"), ClientMessage(Ping{}));
    // Keys are bytes, whatever they hold.
    std::string keys("\x1b[A\0\xff", 5);
    EXPECT_EQ(decode_client_message(true, keys), ClientMessage(Input{keys}));
}

TEST(ClientMessage, RefusesWhatNoPageSends) {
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
    const std::string secret(kSecretLength, 'Z');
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
    EXPECT_TRUE(std::holds_alternative<Invalid>(decode_client_message(true, "")));
    EXPECT_TRUE(std::holds_alternative<Invalid>(
        decode_client_message(false, "hello 80 30 0 0 " + std::string(2000, 'x'))));
}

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

TEST(Notice, KindThenText) {
    EXPECT_EQ(notice_message(NoticeKind::Busy, "Все места заняты."), "busy Все места заняты.");
    EXPECT_EQ(notice_message(NoticeKind::Ended, "x"), "ended x");
    EXPECT_EQ(notice_message(NoticeKind::CodeWrong, "x"), "code-wrong x");
    EXPECT_EQ(notice_message(NoticeKind::Gone, "x"), "gone x");
    EXPECT_EQ(session_message(7, "secret"), "session 7 secret");
}

}  // namespace
