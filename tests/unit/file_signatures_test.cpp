// The inputs refused as files of other kinds, each beside a near miss that
// differs in one place and stays A-law, as detection sees them from a file.
#include "wave/file_signatures.h"
#include "wave/text_start.h"
#include "wave/wave_input.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

// Copies by the string's length, so zero bytes inside it survive; the gzip, xz and PE rows depend
// on that.
Bytes bytes_of(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Bytes, then as many of the A-law code 0x2A as make the whole length
// (none when it is shorter already).
Bytes padded(const std::string& start, std::size_t length = 300)
{
    // The fill 0x2A is a printable asterisk and brings no line break. A near miss made of
    // printable characters, such as GIF88a, therefore does not become text as the TextStart rows
    // define it.
    Bytes bytes = bytes_of(start);
    if (bytes.size() < length) {
        bytes.resize(length, 0x2A);
    }
    return bytes;
}

// Passing the real size lets detection tell a frame that ends the file from one with bytes after
// it. The error check makes sure the answer comes from the bytes and not from a failed read.
InputKind kind_of(const Bytes& file)
{
    InputFile input(file);
    EXPECT_TRUE(input.opened);
    const WaveDetection detection = detect_input(input.in, file.size());
    EXPECT_FALSE(input.in.error);
    return detection.kind;
}

// An ADTS frame header of the given length: MPEG-4, no CRC, AAC LC,
// 44100 Hz (index 4) or as given, stereo.
std::string adts(std::size_t length, unsigned sampling_index = 4)
{
    std::string h(7, '\0');
    h[0] = '\xFF';
    h[1] = '\xF1';
    // The top two bits, 01, give AAC LC and the index fills bits 5 to 2: index 4 makes 0x50, index
    // 13 makes 0x74.
    h[2] = static_cast<char>(0x40 | (sampling_index << 2));
    // The 13-bit frame length is spread over three bytes: its top 2 bits here beside the stereo
    // bits, the middle 8 in the next byte, the low 3 at the top of the one after. A length of 100
    // gives 0x80, 0x0C, 0x9F.
    h[3] = static_cast<char>(0x80 | ((length >> 11) & 3));
    h[4] = static_cast<char>((length >> 3) & 0xFF);
    h[5] = static_cast<char>(((length & 7) << 5) | 0x1F);
    h[6] = '\xFC';
    return h;
}

std::string frame(std::size_t length, unsigned sampling_index = 4)
{
    // The length in the header counts its own 7 bytes, so the payload is 7 shorter. A length below
    // 7 would wrap round in the unsigned subtraction.
    return adts(length, sampling_index) + std::string(length - 7, '\x21');
}

// A Windows program: "MZ", the pointer at byte 60, and what stands there.
std::string windows_program(std::uint32_t pointer, const std::string& at_pointer)
{
    std::string program = "MZ" + std::string(58, '\x90');
    for (int i = 0; i < 4; ++i) {
        // Little-endian, at offsets 60 to 63: 0x80 is stored as 80 00 00 00.
        program += static_cast<char>((pointer >> (8 * i)) & 0xFF);
    }
    // Zeros up to offset 128 put at_pointer there whatever the pointer says, so a pointer of
    // 0xFFFF0000 misses a signature that is present.
    program += std::string(0x80 - program.size(), '\0');
    return program + at_pointer;
}

} // namespace

TEST(FileSignatures, EachRefusedAndItsNearMissIsALaw)
{
    using namespace std::string_literals;
    // Literals holding a zero byte need the s suffix, since conversion from a plain char pointer
    // would stop at the zero. Some literals are split because a hex escape takes in every hex
    // digit after it: \xFD followed directly by 7 would be read as one escape. The single ADTS
    // frame is left unpadded so that it ends exactly at the end of the file. In the reserved-rate
    // row both headers agree, which leaves the index 13 as the only reason to turn it down.
    const struct {
        const char* label;
        Bytes file;
        bool refused;
    } rows[] = {
        {"PNG", padded("\x89PNG\r\n\x1A\n"), true},
        {"PNG, last byte off", padded("\x89PNG\r\n\x1A\x0B"), false},
        {"JPEG JFIF", padded("\xFF\xD8\xFF\xE0"), true},
        {"JPEG tables first", padded("\xFF\xD8\xFF\xDB"), true},
        {"JPEG with a marker that cannot follow", padded("\xFF\xD8\xFF\xD8"), false},
        {"GIF87a", padded("GIF87a"), true},
        {"GIF89a", padded("GIF89a"), true},
        {"GIF88a", padded("GIF88a"), false},
        {"PDF", padded("%PDF-1.7"), true},
        {"PDF misspelt", padded("%PDX-1.7"), false},
        {"ZIP", padded("PK\x03\x04"), true},
        {"empty ZIP", padded("PK\x05\x06"), true},
        {"ZIP near miss", padded("PK\x03\x03"), false},
        {"gzip", padded("\x1F\x8B\x08\x00"s), true},
        {"gzip with a reserved flag", padded("\x1F\x8B\x08\x20"), false},
        {"gzip of another method", padded("\x1F\x8B\x07\x00"s), false},
        {"bzip2 block", padded("BZh9\x31\x41\x59\x26\x53\x59"), true},
        {"bzip2 empty", padded("BZh1\x17\x72\x45\x38\x50\x90"), true},
        {"bzip2 of level 0", padded("BZh0\x31\x41\x59\x26\x53\x59"), false},
        {"bzip2 with a wrong magic", padded("BZh9\x31\x41\x59\x26\x53\x58"), false},
        {"xz",
         padded("\xFD"
                "7zXZ\x00"s),
         true},
        {"xz near miss",
         padded("\xFD"
                "7zXZ\x01"),
         false},
        {"zstd", padded("\x28\xB5\x2F\xFD"), true},
        {"zstd near miss", padded("\x28\xB5\x2F\xFE"), false},
        {"7z", padded("7z\xBC\xAF\x27\x1C"), true},
        {"7z near miss", padded("7z\xBC\xAF\x27\x1D"), false},
        {"ELF",
         padded("\x7F"
                "ELF\x02\x01"),
         true},
        {"ELF near miss",
         padded("\x7F"
                "ELG\x02\x01"),
         false},
        {"Windows program", padded(windows_program(0x80, "PE\0\0"s)), true},
        {"MZ without PE there", padded(windows_program(0x80, "PE\0\x01"s)), false},
        {"MZ pointing past the bytes held", padded(windows_program(0xFFFF0000u, "PE\0\0"s)), false},
        {"Matroska", padded("\x1A\x45\xDF\xA3"), true},
        {"Matroska near miss", padded("\x1A\x45\xDF\xA4"), false},
        {"ADTS, two frames", padded(frame(100) + frame(120)), true},
        {"ADTS, one frame that is the whole file", bytes_of(frame(100)), true},
        {"ADTS, the second frame of another rate", padded(frame(100) + frame(120, 3)), false},
        {"ADTS, no second header where the first ends", padded(frame(100) + "\x2A" + frame(120)), false},
        {"ADTS, a reserved rate", padded(frame(100, 13) + frame(120, 13)), false},
    };
    // A near miss must come out as A-law exactly; any other kind fails too.
    for (const auto& row : rows) {
        EXPECT_EQ(kind_of(row.file), row.refused ? InputKind::other_format : InputKind::alaw) << row.label;
    }
}

TEST(TextStart, TextIsRefusedAndWhatIsNotStaysALaw)
{
    std::string long_text;
    // The text must reach past text_start_bytes + 10, because the variants below overwrite bytes
    // by index. Each line carries the length so far: 0, then 29, then 59.
    while (long_text.size() < 2000) {
        long_text += "line of a log file, number " + std::to_string(long_text.size()) + "\n";
    }
    std::string late_binary = long_text;
    late_binary[text_start_bytes + 10] = '\0';
    std::string early_binary = long_text;
    // The last index inside the bound; index text_start_bytes is already outside it.
    early_binary[text_start_bytes - 1] = '\0';
    std::string sixteen_bit_dc;
    while (sixteen_bit_dc.size() < 3000) {
        // Read as 16-bit little-endian samples, this pair is the constant 0x0A41.
        sixteen_bit_dc += "A\n";
    }
    std::string cut_utf8 = long_text;
    // The lead byte is the last one inside the bound and its continuation the first outside, so an
    // incomplete sequence at the cut must not count as bad UTF-8.
    cut_utf8[text_start_bytes - 1] = '\xC3'; // é cut by the bound
    cut_utf8[text_start_bytes] = '\xA9';
    // These files go in without padding, because length is itself under test: 12 bytes are refused
    // and 11 are not. The A-law rows each lack one thing that the refused ones have, such as a
    // line break, a second printable character or valid UTF-8.
    const struct {
        const char* label;
        std::string file;
        bool refused;
    } rows[] = {
        {"404 with a line break", "404 Not Found\n", true},
        {"404 without one", "404 Not Found", false},
        {"text of 12 bytes", "Not found.\r\n", true},
        {"text of 11 bytes", "Not found.\n", false},
        {"three codes that pass as text", "\n+T", false},
        {"JSON", "{\"error\": \"not found\"}\n", true},
        {"SVG", "<svg xmlns=\"http://www.w3.org/2000/svg\">\n</svg>\n", true},
        {"HTML from <head>", "<head>\r\n<title>x</title>\r\n", true},
        {"HTML from a comment", "<!-- generated -->\n<p>hi</p>\n", true},
        {"UTF-8", "caf\xC3\xA9 cr\xC3\xA8me\n", true},
        {"Latin-1", "caf\xE9 cr\xE8me\n", false},
        {"an overlong UTF-8 form", "ab\xC0\xAF\n", false},
        {"a text longer than the bound", long_text, true},
        {"binary past the bound", late_binary, true},
        {"binary inside the bound", early_binary, false},
        {"UTF-8 cut by the bound", cut_utf8, true},
        {"line breaks alone (DC at a line break's code)", std::string(3000, '\n'), false},
        {"one printable and line breaks (16-bit DC)", sixteen_bit_dc, false},
        {"two printables, no line break", std::string(3000, 'A').replace(0, 1, "B"), false},
        {"a form feed", "page one\f\npage two\n", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(kind_of(bytes_of(row.file)), row.refused ? InputKind::other_format : InputKind::alaw)
            << row.label;
    }
}
