// The console's read-only face, as tutor-web's view of its sessions uses it: a real run of
// the package watched from outside by its first program's process id. Its pictures are what
// the learner sees, pixel for pixel (the run's own snapshots, the text screen drawn in the
// cell font); it names the program drawing; a glance tells a showing; and no memory, however
// damaged or however it changes under the reading, makes it fail other than by saying so.
#include "console/watch/run_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/run_memory.h"
#include "console/screen/cp866.h"
#include "console/screen/fonts.h"
#include "console/screen/palette.h"
#include "tests/support/deadline.h"
#include "tests/support/headless_run.h"
#include "tests/support/live_screen.h"
#include "tests/support/png_read.h"
#include "tests/support/temp_dir.h"

using namespace tutor_test;
using console::RunWatch;
using console::ScreenPicture;

namespace {

constexpr int kEndOfInputExitCode = 100;  // "Runtime error 100": a key wanted, the input ended
// The opening's key and its four pages: the main menu.
const std::string kToMainMenu(5, ' ');

// The watch of the run whose first program is `pid`, once that program has made its memory.
std::optional<RunWatch> watch_of(pid_t pid) {
    std::optional<RunWatch> watch;
    std::string fault;
    eventually([&] {
        console::OpenedWatch opened = RunWatch::open(pid);
        fault = opened.fault;
        watch = std::move(opened.watch);
        return watch.has_value();
    });
    EXPECT_TRUE(watch) << fault;
    return watch;
}

// A run of `program` watched from its start, its keys pressed and then ended: the watch, which
// keeps the run's memory, and so its last screen, after the program has gone; and the
// snapshot the run took of that screen.
struct WatchedRun {
    std::optional<RunWatch> watch;
    std::optional<Snapshot> last;
    std::unique_ptr<TempDir> files;  // the snapshot's picture
};

WatchedRun watched_to_its_end(std::string_view program, std::string_view keys) {
    auto snapshots = std::make_unique<TempDir>("watch-snapshots");
    LiveScreen run(LiveScreen::OwnMemory{}, program,
                   {{"TUTOR_SNAPSHOT", snapshots->path().string()}});
    WatchedRun watched{watch_of(run.pid()), std::nullopt, nullptr};
    run.press(keys);
    run.end_keys();
    EXPECT_EQ(run.wait_for_exit(30000), kEndOfInputExitCode);
    std::vector<Snapshot> shots = snapshots_in(snapshots->path().string());
    if (!shots.empty())
        watched.last = shots.back();
    EXPECT_TRUE(watched.last) << program << " took no snapshot";
    watched.files = std::move(snapshots);
    return watched;
}

// The snapshot's cells drawn in the cell font, as colour numbers: the text screen a learner sees.
IndexedImage drawn_in_cell_font(const Snapshot& snapshot) {
    IndexedImage image{640, 400, std::vector<std::uint8_t>(640 * 400)};
    for (int row = 1; row <= 25; ++row) {
        std::string characters = console::utf8_to_cp866(snapshot.row(row));
        for (int column = 1; column <= 80; ++column) {
            auto ch =
                static_cast<std::uint8_t>(characters.at(static_cast<std::size_t>(column - 1)));
            std::uint8_t attr = snapshot.attr(column, row);
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 8; ++x) {
                    bool lit = (console::kCellFont[ch][y] >> (7 - x) & 1) != 0;
                    auto at =
                        static_cast<std::size_t>(((row - 1) * 16 + y) * 640 + (column - 1) * 8 + x);
                    image.pixels[at] = lit ? attr & 0x0F : attr >> 4 & 0x07;
                }
            }
        }
    }
    return image;
}

IndexedImage snapshot_picture(const Snapshot& snapshot) {
    Picture frame = read_png(snapshot.png_path);
    IndexedImage image{640, 480, {}};
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            image.pixels.push_back(static_cast<std::uint8_t>(frame.at(x, y)));
    return image;
}

// Whether every colour of the PNG's palette is one of the PC's, exactly.
testing::AssertionResult in_pc_colours(const std::string& png) {
    std::size_t at = png.find("PLTE");
    if (at == std::string::npos || at < 4)
        return testing::AssertionFailure() << "no palette";
    std::size_t length = 0;
    for (std::size_t i = at - 4; i < at; ++i)
        length = length << 8 | static_cast<unsigned char>(png[i]);
    for (std::size_t i = at + 4; i + 2 < at + 4 + length; i += 3) {
        console::Rgb colour{static_cast<std::uint8_t>(png[i]),
                            static_cast<std::uint8_t>(png[i + 1]),
                            static_cast<std::uint8_t>(png[i + 2])};
        bool found = false;
        for (const console::Rgb& pc : console::kPalette)
            found = found || (pc.r == colour.r && pc.g == colour.g && pc.b == colour.b);
        if (!found)
            return testing::AssertionFailure() << "a colour of the palette is none of the PC's";
    }
    return testing::AssertionSuccess();
}

// Whether the picture is of `program`'s screen of that kind, at its size, in the PC's colours.
testing::AssertionResult is_screen_of(const ScreenPicture& picture, std::string_view program,
                                      bool graphics) {
    if (picture.program != program)
        return testing::AssertionFailure() << "the picture names " << picture.program;
    if (picture.graphics != graphics || picture.width != 640 ||
        picture.height != (graphics ? 480 : 400)) {
        return testing::AssertionFailure() << (picture.graphics ? "graphics " : "text ")
                                           << picture.width << " x " << picture.height;
    }
    return in_pc_colours(picture.png);
}

int pixels_apart(const IndexedImage& seen, const IndexedImage& expected) {
    if (seen.width != expected.width || seen.height != expected.height)
        return -1;
    int apart = 0;
    for (std::size_t i = 0; i < seen.pixels.size(); ++i)
        apart += seen.pixels[i] != expected.pixels[i];
    return apart;
}

}  // namespace

// The main menu, watched from outside while the learner gets there; the picture after the run
// has ended (the memory stays mapped) is its last screen.
TEST(RunWatch, TheTextScreenIsWhatTheLearnerSeesPixelForPixel) {
    WatchedRun run = watched_to_its_end("tutor", kToMainMenu);
    ASSERT_TRUE(run.watch && run.last);
    RunWatch& watch = *run.watch;
    const Snapshot& last = *run.last;
    ASSERT_EQ(last.program, "tutor");
    ASSERT_TRUE(watch.changed());
    std::optional<ScreenPicture> picture = watch.picture();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(is_screen_of(*picture, "tutor", false));
    EXPECT_EQ(pixels_apart(decode_png(picture->png), drawn_in_cell_font(last)), 0) << last.text();
    // Nothing shown since: the glance says so.
    EXPECT_FALSE(watch.changed());
}

TEST(RunWatch, TheGraphicsScreenIsTheFrameAsTheRunShowsIt) {
    // 255.5: its whole part's hex digits drawn large under the console text.
    WatchedRun run = watched_to_its_end("dechex", "n255.5\r  ");
    ASSERT_TRUE(run.watch && run.last);
    RunWatch& watch = *run.watch;
    const Snapshot& last = *run.last;
    ASSERT_TRUE(last.graphics());
    std::optional<ScreenPicture> picture = watch.picture();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(is_screen_of(*picture, "dechex", true));
    const IndexedImage seen = decode_png(picture->png);
    EXPECT_EQ(pixels_apart(seen, snapshot_picture(last)), 0);
    // Not a blank match: the console text at the top and the lettering under it are there.
    auto lit_rows = [&](int top, int bottom) {
        return std::count_if(seen.pixels.begin() + top * 640, seen.pixels.begin() + bottom * 640,
                             [](std::uint8_t c) { return c != 0; });
    };
    EXPECT_GT(lit_rows(0, 32), 0);
    EXPECT_GT(lit_rows(150, 210), 0);
}

// Where the learner is: the program drawing, from the opening through the shell to a tool and
// back; each move is a showing the glance sees.
TEST(RunWatch, NamesTheProgramDrawingAndSeesEachShowing) {
    LiveScreen tutor(LiveScreen::OwnMemory{}, "tutor");
    std::optional<RunWatch> watch = watch_of(tutor.pid());
    ASSERT_TRUE(watch);
    EXPECT_TRUE(eventually([&] { return watch->program() == "opening"; })) << watch->program();

    tutor.press(kToMainMenu);
    EXPECT_TRUE(eventually([&] { return watch->program() == "tutor"; })) << watch->program();
    ASSERT_TRUE(watch->picture());
    tutor.press(keys::kDown);  // the highlight moves
    EXPECT_TRUE(eventually([&] { return watch->changed(); }));

    // The decimal-to-base section (item 4, two items down), its two pages, dechex (item 6 of
    // its menu), a number.
    const std::string down(keys::kDown);
    tutor.press(down + down + "\r  " + down + down + down + down + down + "\rn1\r");
    EXPECT_TRUE(eventually([&] {
        std::optional<ScreenPicture> picture = watch->picture();
        return picture && picture->graphics && picture->program == "dechex";
    })) << watch->program();

    tutor.end_keys();
    EXPECT_EQ(tutor.wait_for_exit(30000), kEndOfInputExitCode);
    EXPECT_EQ(watch->program(), "tutor");  // given back when dechex ended
}

// The opening waits for its key in steps of 50 ms, showing its title again at each: the glance
// finds nothing new to picture.
TEST(RunWatch, AScreenShownAgainUnchangedIsNoChange) {
    LiveScreen opening("opening");
    const console::RunMemory& memory = opening.memory();
    console::OpenedWatch opened =
        RunWatch::over({reinterpret_cast<const std::byte*>(&memory), sizeof(console::RunMemory)});
    ASSERT_TRUE(opened.watch) << opened.fault;
    RunWatch& watch = *opened.watch;
    // Once its title stands: a picture, three showings more, and no change.
    EXPECT_TRUE(eventually([&] {
        std::optional<ScreenPicture> picture = watch.picture();
        if (!picture || !picture->graphics || picture->program != "opening")
            return false;
        std::uint32_t pictured = console::shown_count(memory.front);
        EXPECT_TRUE(eventually([&] { return console::shown_count(memory.front) - pictured >= 3; }));
        return !watch.changed();
    }));
}
