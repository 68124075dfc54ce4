// The decimal-to-base layout as a learner sees it, compared pixel by pixel with a reviewed
// picture (tests/fixtures/canvas_layout.png). After a deliberate change of the lettering,
// look at the new picture and make it the reference with TUTOR_UPDATE_REFERENCE=1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/headless_run.h"
#include "tests/support/png_read.h"

using namespace tutor_test;

TEST(GraphicsPicture, LayoutOfTheDecimalToBaseScreenMatchesTheReference) {
    RunResult run = run_headless("canvas_layout", "");
    ASSERT_EQ(run.exit_code, 100) << run.error_output;  // it waits for a key that never comes
    ASSERT_EQ(run.snapshots.size(), 1u);
    const Snapshot& shot = run.last();
    ASSERT_TRUE(shot.graphics());
    EXPECT_EQ(shot.row_trimmed(1),
              "Целая и дробная части числа 255.100000 - 255.000000 и 0.100000");
    ASSERT_EQ(shot.drawing.size(), 21u);
    EXPECT_EQ(shot.drawing[1], "620 190 14 1 4 F");
    EXPECT_EQ(shot.drawing[18], "5 300 12 3 4 Sorry, I can`t convert this number...");

    std::string reference = std::string(TUTOR_FIXTURES_DIR) + "/canvas_layout.png";
    if (std::getenv("TUTOR_UPDATE_REFERENCE") != nullptr) {
        std::filesystem::copy_file(shot.png_path, reference,
                                   std::filesystem::copy_options::overwrite_existing);
        GTEST_SKIP() << "reference picture written: " << reference;
    }
    Picture expected = read_png(reference);
    Picture actual = read_png(shot.png_path);
    EXPECT_EQ(actual.difference(expected), 0)
        << "compare " << shot.png_path << " with " << reference;
}
