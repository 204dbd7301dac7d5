/*
 * Takes an output through open, write, close and then commit or discard in a real temporary
 * folder, and reads the result back from disk. Both the bytes under the final name and the
 * folder's whole listing are compared, so a leftover temporary file fails a test just as wrong
 * contents do. The stream is closed before the commit or discard, and failed opens are held to the
 * same listing.
 */
#include "cli/output_file.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const Bytes earlier = {'o', 'l', 'd'};
const Bytes fresh = {'n', 'e', 'w', ' ', 'b', 'y', 't', 'e', 's'};

// Every entry of the folder by name, the output's temporary file among them.
std::vector<std::string> entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator promises no order, so the names are sorted to compare reliably.
    std::sort(names.begin(), names.end());
    return names;
}

// out.wav written with or without an earlier file of the name, then
// committed or discarded.
struct Case {
    bool earlier_file;
    bool commit;
};

} // namespace

TEST(OutputFile, OnlyAWholeClosedOutputTakesTheName)
{
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(std::string(c.earlier_file ? "earlier file, " : "new file, ") +
                     (c.commit ? "committed" : "discarded"));
        TempDir dir;
        const std::string name = dir.file("out.wav");
        if (c.earlier_file) {
            write_file(name, earlier);
        }
        OutputFile output;
        OutStream out;
        ASSERT_TRUE(output_open(output, out, name));
        ASSERT_FALSE(output.temporary.empty());
        const std::string temporary = output.temporary.filename().string();
        // Searching back from position 0 can match only at the start, which makes this a prefix
        // test: ".out.wav.x" gives 0, "out.wav" gives npos.
        EXPECT_EQ(temporary.rfind(".out.wav.", 0), 0u) << temporary;
        out_write(out, fresh.data(), fresh.size());
        ASSERT_TRUE(out_close(out));
        // Until the commit the name holds what it held.
        EXPECT_EQ(fs::exists(name), c.earlier_file);
        if (c.earlier_file) {
            EXPECT_EQ(read_file(name), earlier);
        }
        if (c.commit) {
            ASSERT_TRUE(output_commit(output));
        } else {
            output_discard(output);
        }
        // Either ending clears the path, which was non-empty while the output was pending.
        EXPECT_TRUE(output.temporary.empty());
        if (c.commit) {
            EXPECT_EQ(read_file(name), fresh);
            EXPECT_EQ(entries(dir.file("")), std::vector<std::string>{"out.wav"});
        } else if (c.earlier_file) {
            EXPECT_EQ(read_file(name), earlier);
            EXPECT_EQ(entries(dir.file("")), std::vector<std::string>{"out.wav"});
        } else {
            EXPECT_TRUE(entries(dir.file("")).empty());
        }
    }
}

TEST(OutputFile, WhatCannotBeOpenedLeavesNothing)
{
    TempDir dir;
    fs::create_directory(dir.file("folder"));
    // One name is already a folder, the other lies in a folder that does not exist.
    for (const std::string& name : {dir.file("folder"), dir.file("missing/out.wav")}) {
        SCOPED_TRACE(name);
        OutputFile output;
        OutStream out;
        EXPECT_FALSE(output_open(output, out, name));
        EXPECT_TRUE(output.temporary.empty());
        EXPECT_EQ(entries(dir.file("")), std::vector<std::string>{"folder"});
        // The listing above is not recursive, so a file left inside the folder would show only
        // here.
        EXPECT_TRUE(fs::is_empty(dir.file("folder")));
    }
}
