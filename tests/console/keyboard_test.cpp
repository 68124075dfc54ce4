/*
 * Feeds raw terminal bytes to the key decoder from memory and compares the keys that come out with
 * those a PC keyboard would give. Three tests are tables of cases: a helper decodes a case's bytes
 * until the input ends, and both key lists are turned into text before they are compared. They
 * cover escape sequences, plain bytes and text, and input that must yield no key. The last test
 * calls the decoder key by key and watches the source's position, which a whole-list comparison
 * cannot see.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/input/key_decoder.h"

using namespace console;

namespace {

// Takes an int so that codes above 127, such as 0xF1, can be written in the tables without a cast.
Key chr(int c) {
    return {Key::Kind::Character, static_cast<std::uint8_t>(c)};
}
// The code is a PC scan code: 72 is the Up arrow, 59 is F1.
Key ext(int s) {
    return {Key::Kind::Extended, static_cast<std::uint8_t>(s)};
}
const Key kEnd{Key::Kind::End};

std::vector<Key> decode_all(const std::string& bytes) {
    MemoryByteSource source({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    KeyDecoder decoder(source);
    std::vector<Key> keys;
    // The End key stops the loop and is left out of the list, so input without any key gives an
    // empty list. Break and Suspend are kept like other keys.
    for (Key k = decoder.next(); k.kind != Key::Kind::End; k = decoder.next())
        keys.push_back(k);
    return keys;
}

// Makes a failed comparison readable: each key becomes its kind's number, a colon and its code, so
// keys with the same code but different kinds still differ.
std::string describe(const std::vector<Key>& keys) {
    std::string text;
    for (const Key& k : keys)
        text += std::to_string(static_cast<int>(k.kind)) + ":" + std::to_string(k.code) + " ";
    return text;
}

struct Case {
    const char* name;
    std::string bytes;
    std::vector<Key> keys;
};

}  // namespace

TEST(KeyDecoder, TerminalSequencesBecomePcKeys) {
    // Modifiers are dropped: Ctrl+Up, \x1b[1;5A, gives the same 72 as the bare arrow. The scan
    // codes are not one run either: F10 is 68, but F11 and F12 are 133 and 134.
    const std::vector<Case> cases = {
        {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {ext(72), ext(80), ext(77), ext(75)}},
        {"application arrows", "\x1bOA\x1bOB", {ext(72), ext(80)}},
        {"arrows with modifiers", "\x1b[1;5A\x1b[1;2B", {ext(72), ext(80)}},
        {"home end letters", "\x1b[H\x1b[F\x1bOH\x1bOF", {ext(71), ext(79), ext(71), ext(79)}},
        {"home end numbers", "\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {ext(71), ext(79), ext(71), ext(79)}},
        {"editing keys", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {ext(82), ext(83), ext(73), ext(81)}},
        {"F1-F4 ss3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {ext(59), ext(60), ext(61), ext(62)}},
        {"F1-F4 csi", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {ext(59), ext(60), ext(61), ext(62)}},
        {"F1 with shift", "\x1b[1;2P", {ext(59)}},
        {"F5-F12",
         "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
         {ext(63), ext(64), ext(65), ext(66), ext(67), ext(68), ext(133), ext(134)}},
        {"linux console F1-F5", "\x1b[[A\x1b[[E", {ext(59), ext(63)}},
        {"modified editing key", "\x1b[3;5~", {ext(83)}},
        {"keypad application mode",
         "\x1bOp\x1bOy\x1bOM\x1bOk",
         {chr('0'), chr('9'), chr(13), chr('+')}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(decode_all(c.bytes)), describe(c.keys)) << c.name;
    }
}

TEST(KeyDecoder, ControlBytesAndTextBecomeCharacters) {
    // Letters arrive as UTF-8 and leave as single CP866 bytes, Ж as 0x86. The NUL case gives its
    // length because a plain literal would end at the zero byte.
    const std::vector<Case> cases = {
        {"plain", "yN1", {chr('y'), chr('N'), chr('1')}},
        {"enter as CR or LF", "\r\n", {chr(13), chr(13)}},
        {"backspace as DEL or BS", "\x7f\x08", {chr(8), chr(8)}},
        {"tab and other controls", "\t\x01", {chr(9), chr(1)}},
        {"lone escape at the end", "\x1b", {chr(27)}},
        {"escape then a letter", "\x1bq", {chr(27), chr('q')}},
        {"escape escape", "\x1b\x1b", {chr(27), chr(27)}},
        {"break and suspend", "\x03\x1a", {Key{Key::Kind::Break}, Key{Key::Kind::Suspend}}},
        {"cyrillic", "Жёя", {chr(0x86), chr(0xF1), chr(0xEF)}},
        {"nul is no key", std::string("\0a", 2), {chr('a')}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(decode_all(c.bytes)), describe(c.keys)) << c.name;
    }
}

TEST(KeyDecoder, InputThatNamesNoKeyIsPassedOver) {
    // What is passed over must not swallow the key behind it, so nearly all cases end in a letter
    // that has to survive. After a lone \xd0 the a is no continuation byte and counts as a key of
    // its own. A sequence cut off by the end gives nothing, unlike a lone escape, which is the
    // Escape key.
    const std::vector<Case> cases = {
        {"character outside the code page", "€a😀b", {chr('a'), chr('b')}},
        {"stray continuation and bad leads", "\x80\xbf\xc0\xc1\xf8\xffz", {chr('z')}},
        {"broken character then a key",
         "\xd0"
         "a",
         {chr('a')}},
        {"overlong ASCII", "\xc1\x81x", {chr('x')}},
        {"cursor position report", "\x1b[12;40Rk", {chr('k')}},
        {"device attributes answer", "\x1b[?62;22cq", {chr('q')}},
        {"unknown csi", "\x1b[99~\x1b[Zw", {chr('w')}},
        {"kitty graphics answer", "\x1b_Gi=31;OK\x1b\\y", {chr('y')}},
        {"osc answer ended by bell", "\x1b]11;rgb:0000/0000/0000\x07n", {chr('n')}},
        {"sequence cut off by the end", "\x1b[1;", {}},
        {"endless parameters", "\x1b[" + std::string(100, '1') + "~m", {chr('m')}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(decode_all(c.bytes)), describe(c.keys)) << c.name;
    }
}

TEST(KeyDecoder, TakesOnlyTheBytesOfTheKeyItReturns) {
    // What is left after one key stays for whoever reads next, even another program.
    const std::string bytes = "\x1b[Aж\x1bOPz";
    MemoryByteSource source({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    KeyDecoder decoder(source);
    EXPECT_EQ(decoder.next(), ext(72));
    // The arrow is three bytes, ж two and F1 three, hence 3, 5 and 8. A decoder that read ahead
    // would give the right keys but fail here.
    EXPECT_EQ(source.position(), 3u);
    EXPECT_EQ(decoder.next(), chr(0xA6));
    EXPECT_EQ(source.position(), 5u);
    EXPECT_EQ(decoder.next(), ext(59));
    EXPECT_EQ(source.position(), 8u);
    EXPECT_EQ(decoder.next(), chr('z'));
    EXPECT_EQ(decoder.next(), kEnd);
}
