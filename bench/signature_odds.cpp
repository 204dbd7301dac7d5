// How often a recording would meet the rules that refuse files of other
// kinds: every offset of every file given is taken as the start of an
// input (the rest of the file), and the rules are asked about it; DC at
// every 8-bit and 16-bit code is made here. Prints, per file extension,
// the offsets tried and those that a rule refuses, and the longest run of
// text that any offset begins (an input as short as that, all text, would
// be refused).
//
//   signature_odds recording.711 recording.al ...

#include "wave/file_signatures.h"
#include "wave/text_start.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

struct Counts {
    std::uint64_t offsets = 0;
    std::uint64_t files = 0;
    std::uint64_t signature = 0;
    std::uint64_t text = 0;
    std::uint64_t refused_files = 0;
    std::size_t longest_text = 0; // longest run of text with a line break and two printables
    std::string longest_where;
    std::uint64_t prefixes[5] = {}; // offsets whose text prefix reaches 4, 8, 16, 32, 64 bytes
};

// The longest input of up to 64 bytes from p that the text rule, given
// exactly that input, refuses: a recording that short would be.
std::size_t text_prefix(const unsigned char* p, std::size_t count)
{
    std::size_t best = 0;
    for (std::size_t length = 1; length <= count && length <= 700; ++length) {
        if (starts_like_text(p, length, length)) {
            best = length;
        }
        const unsigned char c = p[length - 1];
        if (c < '\t' || (c > '\r' && c < ' ') || c == 0x7F) {
            break; // no longer input from here is text
        }
    }
    return best;
}

// Every offset, or every step-th (a sample's first byte), or only the first.
void examine(Counts& counts, const std::vector<unsigned char>& data, const std::string& name,
             std::size_t step)
{
    ++counts.files;
    const std::size_t n = data.size();
    const std::size_t last = step != 0 ? n : (n > 0 ? 1 : 0);
    for (std::size_t i = 0; i < last; i += step != 0 ? step : 1) {
        const unsigned char* p = data.data() + i;
        const std::size_t rest = n - i;
        const std::size_t held = rest < 65536 ? rest : 65536;
        ++counts.offsets;
        const bool signature = starts_like_other_file(p, held, rest);
        const bool text = starts_like_text(p, held, rest);
        counts.signature += signature;
        counts.text += text;
        if ((signature || text) && counts.signature + counts.text <= 5) {
            std::printf("%s at %zu of %s (%zu left):", signature ? "signature" : "text", i, name.c_str(),
                        rest);
            for (std::size_t k = 0; k < 12 && k < rest; ++k) {
                std::printf(" %02X", p[k]);
            }
            std::printf("\n");
        }
        if (i == 0 && (signature || text)) {
            ++counts.refused_files;
            std::printf("REFUSED: %s\n", name.c_str());
        }
        const std::size_t run = text_prefix(p, held);
        for (int k = 0; k < 5; ++k) {
            counts.prefixes[k] += run >= (std::size_t{4} << k);
        }
        if (run > counts.longest_text) {
            counts.longest_text = run;
            counts.longest_where = name + " @" + std::to_string(i);
        }
    }
}

std::string extension(const std::string& name)
{
    const std::string::size_type dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.substr(dot);
}

} // namespace

int main(int argc, char** argv)
{
    std::map<std::string, Counts> by_kind;
    for (int a = 1; a < argc; ++a) {
        std::ifstream file(argv[a], std::ios::binary);
        const std::vector<unsigned char> data((std::istreambuf_iterator<char>(file)),
                                              std::istreambuf_iterator<char>());
        // 16-bit linear starts with a whole sample.
        const std::string kind = extension(argv[a]);
        examine(by_kind[kind], data, argv[a], kind == ".s16" ? 2 : 1);
    }
    // DC: a recording of one code, for every 8-bit code, and of one 16-bit
    // value (two bytes repeated), for every value; long enough for the
    // text rule's bound, and as short inputs of every length up to it.
    const std::size_t length = 2 * text_start_bytes + 16;
    for (unsigned code = 0; code < 256; ++code) {
        const std::vector<unsigned char> data(length, static_cast<unsigned char>(code));
        examine(by_kind["DC 8-bit"], data, "DC 8-bit " + std::to_string(code), 0);
    }
    for (unsigned value = 0; value < 65536; ++value) {
        std::vector<unsigned char> data(length);
        for (std::size_t i = 0; i < length; ++i) {
            data[i] = static_cast<unsigned char>(i % 2 == 0 ? value & 0xFF : value >> 8);
        }
        examine(by_kind["DC 16-bit"], data, "DC 16-bit " + std::to_string(value), 0);
    }
    for (const auto& entry : by_kind) {
        const Counts& c = entry.second;
        std::printf(
            "%-10s files %6llu offsets %10llu signature %llu text %llu refused files %llu "
            "longest text run %zu (%s); text prefixes of 4+ 8+ 16+ 32+ 64+ bytes: %llu %llu %llu %llu "
            "%llu\n",
            entry.first.c_str(), static_cast<unsigned long long>(c.files),
            static_cast<unsigned long long>(c.offsets), static_cast<unsigned long long>(c.signature),
            static_cast<unsigned long long>(c.text), static_cast<unsigned long long>(c.refused_files),
            c.longest_text, c.longest_where.c_str(), static_cast<unsigned long long>(c.prefixes[0]),
            static_cast<unsigned long long>(c.prefixes[1]), static_cast<unsigned long long>(c.prefixes[2]),
            static_cast<unsigned long long>(c.prefixes[3]), static_cast<unsigned long long>(c.prefixes[4]));
    }
    return 0;
}
