#include "cli/console.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

// Not every step goes out at once, but a person watching a long run must see
// the number move: a step that comes after a pause reaches the screen without
// anything else flushing it, and in the end every step stands in order.
TEST(ProgressDisplay, StepsReachTheScreenWhileTheRunGoesOn)
{
    CapturedConsole f;
    Console& console = f.console;
    progress_start(console);
    EXPECT_EQ(f.written_out(), "  0% converted.\r");

    progress_update(console, 1);
    progress_update(console, 1);
    std::this_thread::sleep_for(progress_interval + std::chrono::milliseconds(20));
    progress_update(console, 2);
    EXPECT_EQ(f.written_out(), "  0% converted.\r  1\r  2\r");

    for (int p : {9, 10, 99, 100, 133, 999, 1000, 2200}) {
        progress_update(console, p);
    }
    std::fflush(console.out);
    EXPECT_EQ(f.written_out(), "  0% converted.\r  1\r  2\r  9\r 10\r 99\r100\r133\r999\r1000\r2200\r");
}

// A failure message comes after whatever the display showed before it, as
// it would on a screen where both streams meet; a failure before any display
// leaves the rest of standard output (the banner) where it was.
TEST(ProgressDisplay, FailureMessageComesAfterTheDisplay)
{
    CapturedConsole f;
    Console& console = f.console;
    print_banner(console);
    EXPECT_EQ(fatal_error(console, "Missing input filename\n\n"), 1);
    EXPECT_EQ(f.written_out(), "");

    progress_start(console);
    progress_update(console, 57);
    EXPECT_EQ(fatal_error(console, "Error writing %s\n", "out.wav"), 1);
    const std::string shown = f.written_out();
    EXPECT_EQ(shown.substr(shown.size() - 20), "  0% converted.\r 57\r");
}
