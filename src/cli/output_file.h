// The output file, which appears whole or not at all: a regular file is
// written under a temporary name in its own folder and takes the output's
// name only once everything has been written and closed, so that a run that
// fails or is stopped leaves an earlier file of that name as it was and no
// part of a new one.
#ifndef ORVANE_OUTPUT_FILE_H
#define ORVANE_OUTPUT_FILE_H

#include "stream/byte_stream.h"

#include <filesystem>
#include <string>

struct OutputFile {
    // Where the output goes in the end: the file the name leads to, through
    // any symbolic links, so that a link stays and sees the new file.
    std::filesystem::path target;
    // Empty when the output is written in place.
    std::filesystem::path temporary;
    bool replaces = false; // an existing file takes the new one's place
};

// Opens the named output (not standard output by "-") for the stream.
// Written in place, as the name opens for writing: anything but a regular
// file (a FIFO, a device), standard output under another name, a file with
// more than one hard link, and a file whose folder will not take a new file
// while the file itself may be written. False when the output cannot be
// opened for writing; nothing has been made then.
bool output_open(OutputFile& output, OutStream& out, const std::string& name);

// After the stream was closed without failure: the temporary file takes
// the output's name. False when it could not, and it is gone then.
bool output_commit(OutputFile& output);

// A run that did not finish: its temporary file is removed. The stream must
// be closed. Nothing to do for an output written in place, or committed.
void output_discard(OutputFile& output);

#endif
