// Snapshot pictures read back as colour numbers, as every pixel check relies on.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "console/graphics/png.h"
#include "tests/support/png_read.h"
#include "tests/support/temp_dir.h"

using namespace tutor_test;

TEST(PngRead, GivesBackEveryColourWhereItWasWritten) {
    auto frame = std::make_unique<console::Frame>();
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
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(picture.at(-1, 0), -1);
    EXPECT_EQ(picture.at(640, 0), -1);
}

TEST(PngRead, BoxesAndCounts) {
    Picture picture;
    picture.set(10, 20, 14);
    picture.set(12, 25, 14);
    picture.set(11, 22, 3);
    EXPECT_EQ(picture.lit_box(kWholePicture), (PixelBox{10, 20, 12, 25}));
    EXPECT_TRUE(picture.lit_box({0, 0, 9, 479}).empty());
    EXPECT_EQ(picture.count({0, 0, 639, 479}, 14), 2);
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
        std::fclose(f);
    }
    EXPECT_THROW(read_png(path), std::runtime_error);
}
