// Small helpers shared by the unit tests: a temporary folder, whole-file
// reads and writes, an input stream over given bytes, a console whose
// output can be read back, little-endian byte building and crafted WAVE
// files.
#ifndef ORVANE_TEST_SUPPORT_H
#define ORVANE_TEST_SUPPORT_H

#include "cli/console.h"
#include "convert/convert_status.h"
#include "stream/byte_stream.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

// A folder of its own under the system's temporary folder, removed with
// everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string file(const std::string& name) const;

private:
    std::filesystem::path path_;
};

// An input stream open on a file that holds the given bytes, in a folder of
// its own where a test may put an output as well; opened tells whether the
// stream could be opened (a failure is reported to the test).
struct InputFile {
    TempDir dir;
    InStream in;
    bool opened = false;

    explicit InputFile(const Bytes& bytes);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
};

// A console whose two streams are files in a folder of its own, so that a
// test can read back what was printed on each: all of it (printed_out and
// printed_err flush the stream first), or only what the stream has written
// out to the file so far (written_out).
struct CapturedConsole {
    TempDir dir;
    std::string out_name = dir.file("out.txt");
    std::string err_name = dir.file("err.txt");
    Console console;

    CapturedConsole();
    ~CapturedConsole();
    CapturedConsole(const CapturedConsole&) = delete;
    CapturedConsole& operator=(const CapturedConsole&) = delete;

    std::string printed_out();
    std::string printed_err();
    std::string written_out() const;
};

// What a converter left: its status, the output file and the percentages it
// reported, as the console would show them.
struct Conversion {
    ConvertStatus status = ConvertStatus::ok;
    Bytes output;
    std::vector<std::int32_t> shown;
};

// A progress hook that appends every reported percentage to reported.
ProgressHook record_progress(std::vector<std::int32_t>& reported);

// The reported percentages as the display shows them: only the changes,
// starting from the 0 it shows first.
std::vector<std::int32_t> shown_changes(const std::vector<std::int32_t>& reported);

void write_file(const std::string& name, const Bytes& bytes);
Bytes read_file(const std::string& name);

void append_u16(Bytes& bytes, std::uint16_t value);
void append_u32(Bytes& bytes, std::uint32_t value);
void append_tag(Bytes& bytes, const char* tag);
void append_chunk(Bytes& bytes, const char* tag, const Bytes& body);

std::uint16_t get_u16_at(const Bytes& bytes, std::size_t offset);
std::uint32_t get_u32_at(const Bytes& bytes, std::size_t offset);

// The 16-byte body of a plain format chunk with consistent block_align and
// byte_rate.
Bytes fmt_body(std::uint16_t format_tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits);

// A canonical 44-byte-header WAVE file declaring data_size bytes of data,
// followed by the given sample bytes (which may be fewer or more).
Bytes canonical_wave(std::uint32_t rate, std::uint16_t bits, std::uint16_t channels, std::uint32_t data_size,
                     const Bytes& samples, std::uint16_t format_tag = 1);

// "RIFF" size "WAVE" followed by the given chunks, riff_size matching.
Bytes riff_file(const Bytes& chunks);

// 16-bit values for the rate stages: n values of a tone at a rate, rounded
// to the nearest integer; n values of noise from a fixed seed over the
// whole range.
using Values = std::vector<std::int16_t>;
Values tone(std::uint32_t rate, double frequency, double amplitude, std::size_t n);
Values noise(std::size_t n);

#endif
