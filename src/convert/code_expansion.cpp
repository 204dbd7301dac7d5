#include "convert/code_expansion.h"

#include "alaw/alaw_tables.h"
#include "codes/code_carrier.h"
#include "stream/byte_order.h"

#include <cstring>

namespace {

unsigned char* expand_code(const CodeExpansion& expansion, unsigned char code, int& phase, unsigned char* out)
{
    std::memcpy(out, expansion.repeated[code], expansion_slack);
    out += expansion.advance[phase];
    phase = phase + 1 == expansion.phases ? 0 : phase + 1;
    return out;
}

// Whole cycles from phase 0. Called with the number of phases as a
// constant, so that the compiler can lay out every phase's step in turn.
inline unsigned char* expand_cycles(const CodeExpansion& expansion, const unsigned char* codes,
                                    std::size_t cycles, int phases, unsigned char* out)
{
    for (std::size_t c = 0; c < cycles; ++c, codes += phases) {
        for (int p = 0; p < phases; ++p) {
            std::memcpy(out, expansion.repeated[codes[p]], expansion_slack);
            out += expansion.advance[p];
        }
    }
    return out;
}

} // namespace

RepeatPattern repeat_pattern(std::int32_t rate)
{
    switch (rate) {
    case 11025:
        return {8, {1, 2, 1, 1, 2, 1, 2, 1}};
    case 22050:
        return {4, {3, 3, 2, 3}};
    case 44100:
        return {2, {5, 6}};
    default:
        return {1, {1}};
    }
}

CodeExpansion init_code_expansion(const RawKind& kind, const WaveCoding& coding, Levels levels,
                                  std::int32_t rate, std::uint64_t codes)
{
    CodeExpansion expansion;
    const RepeatPattern pattern = repeat_pattern(rate);
    expansion.width = coding.block_align;
    expansion.phases = pattern.phases;
    for (int phase = 0; phase < pattern.phases; ++phase) {
        expansion.advance[phase] = static_cast<unsigned char>(pattern.copies[phase] * expansion.width);
    }

    // The sample bytes of every code. The ladder's: the level's high byte at
    // 8 bits, and 0x8000 - level, low byte first, at 16 bits (so the two
    // widths come out with opposite polarity, which the files this program
    // writes keep). Otherwise the kind's G.711 level in the coding's writer.
    // Codes into a coding of codes are carried, without a level between.
    const LadderTables& tables = ladder_tables();
    const bool carried =
        levels == Levels::g711 && kind.law != CodeLaw::linear && coding.law != CodeLaw::linear;
    const CodeCarrier carrier = init_code_carrier(kind.law, kind.line_order, coding.law, false);
    for (int code = 0; code < 256; ++code) {
        unsigned char* bytes = expansion.sample[code];
        const std::uint8_t unit = static_cast<std::uint8_t>(code);
        if (levels == Levels::ladder) {
            const std::uint16_t level = tables.ladder_level[code];
            if (expansion.width == 2) {
                store_u16_le(bytes, static_cast<std::uint16_t>(0x8000u - level));
            } else {
                bytes[0] = static_cast<unsigned char>(level >> 8);
            }
        } else if (carried) {
            bytes[0] = carrier.table[code];
        } else {
            std::int16_t level = 0;
            kind.to_levels(&unit, 1, &level);
            coding.from_levels(&level, 1, bytes);
        }
        // The repeated runs serve the higher rates only.
        for (std::size_t i = 0; expansion.phases > 1 && i < expansion_slack; ++i) {
            expansion.repeated[code][i] = bytes[i % expansion.width];
        }
    }
    if (expansion.width == 1 && expansion.phases == 1 && codes >= pair_table_min_codes) {
        expansion.pairs.resize(2 * 256 * 256);
        // Indexed by two codes read together as one 16-bit number of the
        // host's own byte order, so the loop needs no shifts to form it.
        for (int first = 0; first < 256; ++first) {
            for (int second = 0; second < 256; ++second) {
                const unsigned char two[2] = {static_cast<unsigned char>(first),
                                              static_cast<unsigned char>(second)};
                std::uint16_t index = 0;
                std::memcpy(&index, two, 2);
                expansion.pairs[2 * index] = expansion.sample[first][0];
                expansion.pairs[2 * index + 1] = expansion.sample[second][0];
            }
        }
    }
    return expansion;
}

std::size_t most_bytes_per_code(const CodeExpansion& expansion)
{
    std::size_t most = 0;
    for (int phase = 0; phase < expansion.phases; ++phase) {
        if (expansion.advance[phase] > most) {
            most = expansion.advance[phase];
        }
    }
    return most;
}

unsigned char* expand_codes(const CodeExpansion& expansion, const unsigned char* codes, std::size_t count,
                            int& phase, unsigned char* out)
{
    if (expansion.phases == 1) {
        // Four codes a round, so that the loop's own compare and jump,
        // whose cost varies with where the code happens to lie, weigh less.
        const unsigned char(*sample)[2] = expansion.sample;
        const std::size_t width = expansion.width;
        std::size_t i = 0;
        if (width == 2) {
            for (; i + 4 <= count; i += 4, out += 8) {
                std::memcpy(out, sample[codes[i]], 2);
                std::memcpy(out + 2, sample[codes[i + 1]], 2);
                std::memcpy(out + 4, sample[codes[i + 2]], 2);
                std::memcpy(out + 6, sample[codes[i + 3]], 2);
            }
        } else if (!expansion.pairs.empty()) {
            const unsigned char* pairs = expansion.pairs.data();
            for (; i + 8 <= count; i += 8, out += 8) {
                std::uint16_t two[4];
                std::memcpy(two, codes + i, 8);
                std::memcpy(out, pairs + 2 * two[0], 2);
                std::memcpy(out + 2, pairs + 2 * two[1], 2);
                std::memcpy(out + 4, pairs + 2 * two[2], 2);
                std::memcpy(out + 6, pairs + 2 * two[3], 2);
            }
        } else {
            for (; i + 4 <= count; i += 4, out += 4) {
                out[0] = sample[codes[i]][0];
                out[1] = sample[codes[i + 1]][0];
                out[2] = sample[codes[i + 2]][0];
                out[3] = sample[codes[i + 3]][0];
            }
        }
        for (; i < count; ++i, out += width) {
            std::memcpy(out, sample[codes[i]], width);
        }
        return out;
    }
    // A fixed copy of the whole repeated run, and then a step by as many
    // bytes as the phase calls for: the surplus is overwritten by the next
    // code or lies past the end that is returned. Whole cycles of the
    // pattern go through expand_cycles, the codes around them one by one.
    int p = phase;
    std::size_t i = 0;
    for (; i < count && p != 0; ++i) {
        out = expand_code(expansion, codes[i], p, out);
    }
    const std::size_t cycles = (count - i) / static_cast<std::size_t>(expansion.phases);
    switch (expansion.phases) {
    case 2:
        out = expand_cycles(expansion, codes + i, cycles, 2, out);
        break;
    case 4:
        out = expand_cycles(expansion, codes + i, cycles, 4, out);
        break;
    default:
        out = expand_cycles(expansion, codes + i, cycles, 8, out);
        break;
    }
    i += cycles * static_cast<std::size_t>(expansion.phases);
    for (; i < count; ++i) {
        out = expand_code(expansion, codes[i], p, out);
    }
    phase = p;
    return out;
}
