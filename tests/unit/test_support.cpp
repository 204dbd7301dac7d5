/*
 * Gives the unit tests their input files and a way to read results back. The append functions
 * build little-endian chunks, fmt_body, canonical_wave and riff_file put them together into whole
 * images, and InputFile writes such an image to disk and opens a stream on it. InputFile and
 * CapturedConsole each hold a TempDir: their destructor bodies close the streams first, and the
 * folder goes afterwards with the members. Failed reads and writes throw, while a failed open is
 * reported to the running test, which then goes on.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

TempDir::TempDir()
{
    std::random_device random;
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = base / ("orvane-unit-" + std::to_string(random()));
        // create_directory returns false when the name already exists, so a true result means that
        // this object made the folder and may delete it later. A taken name leads to another draw;
        // other errors throw.
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The error_code form does not throw for file system errors; an exception leaving a destructor
    // would end the whole test program.
    fs::remove_all(path_, ignored);
}

std::string TempDir::file(const std::string& name) const
{
    return (path_ / name).string();
}

InputFile::InputFile(const Bytes& bytes)
{
    // dir is declared before in, so the folder exists by now. If write_file throws, the destructor
    // body does not run, but dir is still destroyed and takes the folder along.
    const std::string name = dir.file("in.bin");
    write_file(name, bytes);
    opened = in_open(in, name.c_str());
    if (!opened) {
        ADD_FAILURE() << "cannot open " << name;
    }
}

InputFile::~InputFile()
{
    in_close(in);
}

CapturedConsole::CapturedConsole()
{
    // out_name and err_name come from member initialisers that call dir.file, so dir has to stay
    // declared ahead of them. Binary mode keeps line ends as printed, for exact comparison.
    console.out = std::fopen(out_name.c_str(), "wb");
    console.err = std::fopen(err_name.c_str(), "wb");
    if (console.out == nullptr || console.err == nullptr) {
        ADD_FAILURE() << "cannot open the console's files in " << out_name;
    }
}

CapturedConsole::~CapturedConsole()
{
    // The constructor goes on after a failed open, so either pointer can be null here, and fclose
    // must not be given null.
    if (console.out != nullptr) {
        std::fclose(console.out);
    }
    if (console.err != nullptr) {
        std::fclose(console.err);
    }
}

namespace {

std::string text_of(const std::string& name)
{
    const Bytes bytes = read_file(name);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

std::string CapturedConsole::printed_out()
{
    // Text may still sit in the stdio buffer, and text_of opens the file afresh by name, so it
    // would miss that part without the flush.
    std::fflush(console.out);
    return text_of(out_name);
}

std::string CapturedConsole::printed_err()
{
    std::fflush(console.err);
    return text_of(err_name);
}

std::string CapturedConsole::written_out() const
{
    // No flush here, so a test can tell text that the code under test flushed itself from text
    // still held in the buffer.
    return text_of(out_name);
}

void write_file(const std::string& name, const Bytes& bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // One check covers both steps: a failed open leaves the stream in a failed state, and the
    // write keeps it so.
    if (!out) {
        throw std::runtime_error("cannot write " + name);
    }
}

Bytes read_file(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + name);
    }
    Bytes bytes(static_cast<std::size_t>(fs::file_size(name)));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The size comes from the file system and the count from the read, so a file that yields fewer
    // bytes throws instead of returning a tail of zeros. An empty file gives an empty vector.
    if (static_cast<std::size_t>(in.gcount()) != bytes.size()) {
        throw std::runtime_error("short read of " + name);
    }
    return bytes;
}

void append_u16(Bytes& bytes, std::uint16_t value)
{
    bytes.push_back(static_cast<unsigned char>(value & 0xFF));
    bytes.push_back(static_cast<unsigned char>(value >> 8));
}

void append_u32(Bytes& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
    }
}

// Takes exactly four characters and no terminator, so tag must have at least four; short names are
// filled with spaces, as in "fmt ".
void append_tag(Bytes& bytes, const char* tag)
{
    // One by one: GCC 12 misjudges a four-byte range insert into an empty
    // vector as an overflow.
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<unsigned char>(tag[i]));
    }
}

void append_chunk(Bytes& bytes, const char* tag, const Bytes& body)
{
    append_tag(bytes, tag);
    append_u32(bytes, static_cast<std::uint32_t>(body.size()));
    bytes.insert(bytes.end(), body.begin(), body.end());
    // Chunks start at even offsets. The fill byte is not counted in the size field: a body of 3
    // bytes declares 3 but takes 8 + 3 + 1 = 12 bytes.
    if (body.size() % 2 != 0) {
        bytes.push_back(0);
    }
}

std::uint16_t get_u16_at(const Bytes& bytes, std::size_t offset)
{
    // at() throws when an image is shorter than expected, so the test fails instead of reading
    // past the end.
    return static_cast<std::uint16_t>(bytes.at(offset) | (bytes.at(offset + 1) << 8));
}

std::uint32_t get_u32_at(const Bytes& bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    // Goes from the highest byte down: 0C 04 00 00 gives 0x0000040C, which is 1036.
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | bytes.at(offset + static_cast<std::size_t>(i));
    }
    return value;
}

Bytes fmt_body(std::uint16_t format_tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits)
{
    // Bits are rounded up to whole bytes, so 12 bits on 2 channels give 2 * 2 = 4. The result is
    // cut to 16 bits: 65535 channels of 2 bytes give 131070, stored as 65534.
    const std::uint16_t block_align = static_cast<std::uint16_t>(channels * ((bits + 7) / 8));
    Bytes body;
    append_u16(body, format_tag);
    append_u16(body, channels);
    append_u32(body, rate);
    append_u32(body, rate * block_align);
    append_u16(body, block_align);
    append_u16(body, bits);
    return body;
}

Bytes canonical_wave(std::uint32_t rate, std::uint16_t bits, std::uint16_t channels, std::uint32_t data_size,
                     const Bytes& samples, std::uint16_t format_tag)
{
    Bytes file;
    append_tag(file, "RIFF");
    // 36 is what follows the size field ahead of the samples: 4 for "WAVE", 8 + 16 for the format
    // chunk and 8 for the data chunk's head. It rests on the declared data_size, not on
    // samples.size().
    append_u32(file, data_size + 36);
    append_tag(file, "WAVE");
    append_tag(file, "fmt ");
    append_u32(file, 16);
    const Bytes body = fmt_body(format_tag, channels, rate, bits);
    file.insert(file.end(), body.begin(), body.end());
    append_tag(file, "data");
    append_u32(file, data_size);
    file.insert(file.end(), samples.begin(), samples.end());
    return file;
}

Bytes riff_file(const Bytes& chunks)
{
    Bytes file;
    append_tag(file, "RIFF");
    // The 4 is for "WAVE", which the RIFF size counts along with the chunks.
    append_u32(file, static_cast<std::uint32_t>(chunks.size() + 4));
    append_tag(file, "WAVE");
    file.insert(file.end(), chunks.begin(), chunks.end());
    return file;
}

namespace {

void record_percentage(void* context, std::int32_t percentage)
{
    static_cast<std::vector<std::int32_t>*>(context)->push_back(percentage);
}

} // namespace

ProgressHook record_progress(std::vector<std::int32_t>& reported)
{
    ProgressHook hook;
    hook.update = record_percentage;
    // Only the address is kept, so the vector must outlive the hook.
    hook.context = &reported;
    return hook;
}

std::vector<std::int32_t> shown_changes(const std::vector<std::int32_t>& reported)
{
    std::vector<std::int32_t> shown;
    // Starting from 0 drops leading zeros: 0, 0, 5, 5, 7 becomes 5, 7.
    std::int32_t last = 0;
    for (std::int32_t percentage : reported) {
        if (percentage != last) {
            shown.push_back(percentage);
            last = percentage;
        }
    }
    return shown;
}

Values tone(std::uint32_t rate, double frequency, double amplitude, std::size_t n)
{
    const double pi = 3.14159265358979323846;
    Values values(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The product is already a double when it is divided by rate, so no fraction is lost. The
        // amplitude has to stay within 32767 for the cast to keep the value.
        values[i] =
            static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * pi * frequency * i / rate)));
    }
    return values;
}

Values noise(std::size_t n)
{
    Values values(n);
    // The state must not be zero, since shifts and XORs would keep it zero for good. It restarts
    // with each call, so a shorter run equals the beginning of a longer one.
    std::uint32_t state = 2463534242u;
    for (std::int16_t& v : values) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        v = static_cast<std::int16_t>(static_cast<std::int32_t>(state >> 16) - 32768);
    }
    return values;
}
