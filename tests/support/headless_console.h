// For the tests that use the console in their own process: the test program's own console,
// shown by no device, on a screen of its own (nothing handed down from whoever runs the
// tests). Including this header registers it once for the whole test program.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

namespace tutor_test {

class HeadlessConsole : public ::testing::Environment {
  public:
    void SetUp() override {
        setenv("TUTOR_DISPLAY", "headless", 1);
        for (const char* name :
             {"TUTOR_SNAPSHOT", "TUTOR_SCREEN_FD", "TUTOR_SCREEN_SHM", "TUTOR_GRAPHICS"})
            unsetenv(name);
    }
};

inline const ::testing::Environment* const kHeadlessConsole =
    ::testing::AddGlobalTestEnvironment(new HeadlessConsole);

}  // namespace tutor_test
