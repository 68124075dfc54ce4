/*
 * Checks the conversions between code page 866 bytes, UTF-8 and single Unicode characters:
 * upper-half bytes survive a round trip, control bytes turn into glyphs for display, and those
 * glyphs have no way back to bytes.
 */
#include "console/screen/cp866.h"

#include <gtest/gtest.h>

using namespace console;

TEST(Cp866, EveryUpperHalfByteSurvivesTheRoundTripThroughUtf8) {
    for (int byte = 0x80; byte < 0x100; ++byte) {
        std::string one(1, static_cast<char>(byte));
        EXPECT_EQ(utf8_to_cp866(cp866_to_utf8(one)), one) << "byte " << byte;
    }
}

TEST(Cp866, LiteralGivesTheCodePageBytes) {
    // А=0x80, п=0xAF, р=0xE0, я=0xEF, Ё=0xF0, ё=0xF1; the Latin p stays ASCII.
    EXPECT_EQ("Ап ря Ёё p"_cp866, std::string_view("\x80\xAF \xE0\xEF \xF0\xF1 p"));
    EXPECT_EQ(cp866_to_utf8("Пеpевод"_cp866), "Пеpевод");
    EXPECT_EQ("Жук"_cp866.data()[3], '\0');  // serves as a C string too
}

TEST(Cp866, ControlBytesShowAsPcGlyphs) {
    EXPECT_EQ(cp866_to_utf8(std::string_view("\x01\x7f\xb0\xdb", 4)), "☺⌂░█");
    // The length is given because a view of the bare literal would stop at the NUL and be empty.
    EXPECT_EQ(cp866_to_utf8(std::string_view("\0", 1)), " ");
}

TEST(Cp866, TypedControlGlyphsAreNotControlBytes) {
    EXPECT_FALSE(unicode_to_cp866(U'☺').has_value());
    EXPECT_FALSE(unicode_to_cp866(U'€').has_value());
    EXPECT_EQ(unicode_to_cp866(U'ж'), 0xA6);
}
