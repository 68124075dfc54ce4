// Snapshot pictures read back as colour numbers, as every pixel check relies on.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>

#include "console/graphics/png.h"
#include "tests/support/png_read.h"
#include "tests/support/temp_dir.h"

using namespace tutor_test;

TEST(PngRead, GivesBackEveryColourWhereItWasWritten) {
    auto frame = std::make_unique<console::Frame>();
    // Colours run seven pixels wide and step by one on each row, so a picture shifted by one row
    // shows up: x = 14, y = 3 gives 2 + 3 = 5.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            (*frame)[y][x] = static_cast<std::uint8_t>((x / 7 + y) % 16);
    TempDir folder;
    const std::string path = folder.file("round_trip.png");
    ASSERT_TRUE(console::write_frame_png(path, *frame));
    Picture picture = read_png(path);
    int wrong = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            wrong += picture.at(x, y) != (*frame)[y][x];
    // One count for the whole picture, so a broken reader gives one failure and not up to 307,200.
    EXPECT_EQ(wrong, 0);
    // Outside the picture the answer is -1, which is no colour number; 640 is the first column
    // past the right edge.
    EXPECT_EQ(picture.at(-1, 0), -1);
    EXPECT_EQ(picture.at(640, 0), -1);
}

TEST(PngRead, BoxesAndCounts) {
    Picture picture;
    picture.set(10, 20, 14);
    picture.set(12, 25, 14);
    picture.set(11, 22, 3);
    // The corners are inclusive and colours do not matter: the 3 at (11, 22) lies inside the box
    // the two 14s span.
    EXPECT_EQ(picture.lit_box(kWholePicture), (PixelBox{10, 20, 12, 25}));
    EXPECT_TRUE(picture.lit_box({0, 0, 9, 479}).empty());
    EXPECT_EQ(picture.count({0, 0, 639, 479}, 14), 2);
    // The box may reach past the picture. Its last column, 11, is included, so the pixels at 10
    // and 11 count and the one at 12 does not.
    EXPECT_EQ(picture.count_not({-5, -5, 11, 700}), 2);
    Picture other;
    EXPECT_EQ(picture.difference(other), 3);
}

TEST(PngRead, RefusesWhatIsNotAScreenPicture) {
    EXPECT_THROW(read_png("/nonexistent/picture.png"), std::runtime_error);
    TempDir folder;
    const std::string path = folder.file("not_a_png.png");
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fputs("hello", f);
        // Closed before the read, as the text may still be in the stream's buffer.
        std::fclose(f);
    }
    EXPECT_THROW(read_png(path), std::runtime_error);
}

// The console encodes its PNG pictures itself: every pixel of every kind of picture comes back
// through libpng as the colour it was, whichever palette and however the data compressed.
TEST(PngEncode, EveryPixelReadsBackThroughLibpng) {
    auto frame = std::make_unique<console::Frame>();
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(14);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            std::uint8_t colour = 0;
            if (y < 100)
                colour = static_cast<std::uint8_t>(random() % 16);  // noise: nothing matches
            else if (y < 200)
                colour = static_cast<std::uint8_t>((x / 3 + y / 5) % 3 == 0 ? 14 : 2);
            else if (y < 300)
                colour = 9;  // one colour: long runs
            else
                colour = static_cast<std::uint8_t>(random() % 50 == 0 ? 15 : 0);  // sparse
            (*frame)[y][x] = colour;
        }
    }
    struct Case {
        int left, top, width, height;
    };
    // The parts include a single pixel, one flat band at full width, rows 90 to 209 across three
    // kinds of content, and the bottom right corner, where 631 + 9 = 640 and 470 + 10 = 480.
    for (Case r :
         {Case{0, 0, 640, 480}, Case{0, 0, 1, 1}, Case{3, 150, 33, 17}, Case{600, 190, 40, 30},
          Case{0, 250, 640, 20}, Case{5, 90, 7, 120}, Case{631, 470, 9, 10}}) {
        for (auto palette : {console::PngPalette::Numbered, console::PngPalette::Used}) {
            SCOPED_TRACE(std::to_string(r.left) + "," + std::to_string(r.top) + " " +
                         std::to_string(r.width) + "x" + std::to_string(r.height) +
                         (palette == console::PngPalette::Used ? " used" : " numbered"));
            IndexedImage image = decode_png(
                console::encode_frame_png(*frame, r.left, r.top, r.width, r.height, palette));
            // The size must hold before the pixels are compared, since the loops below run over
            // the size asked for.
            ASSERT_EQ(image.width, r.width);
            ASSERT_EQ(image.height, r.height);
            int wrong = 0;
            for (int y = 0; y < r.height; ++y)
                for (int x = 0; x < r.width; ++x)
                    wrong += image.at(x, y) != (*frame)[r.top + y][r.left + x];
            EXPECT_EQ(wrong, 0);
        }
    }
    // 630 + 11 = 641 is one column too many: the result is empty, not a picture cut to fit.
    EXPECT_EQ(console::encode_frame_png(*frame, 630, 0, 11, 1), "");  // off the frame
}
