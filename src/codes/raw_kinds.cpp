/*
 * Holds the table of raw file kinds and the lookups into it by name or by extension. Each row
 * carries a pair of functions, so that a caller converts units to levels and back through the row
 * without knowing the kind. The G.711 readers here index a 256-entry table with the code itself,
 * while their encoders come from codes/g711.h; the linear pair only moves bytes, low byte first.
 * Both lookups compare through same_word and give a pointer into the constant table, which nobody
 * has to free.
 */
#include "codes/raw_kinds.h"

#include "codes/gsm_frames.h"
#include "stream/byte_order.h"

#include <cstring>

namespace {

void line_codes_to_levels(const std::uint8_t* units, std::size_t count, std::int16_t* levels)
{
    const std::int16_t* level_of = g711_tables().line_code_level;
    for (std::size_t i = 0; i < count; ++i) {
        levels[i] = level_of[units[i]];
    }
}

void alaw_to_levels(const std::uint8_t* units, std::size_t count, std::int16_t* levels)
{
    const std::int16_t* level_of = g711_tables().alaw_level;
    for (std::size_t i = 0; i < count; ++i) {
        levels[i] = level_of[units[i]];
    }
}

void mulaw_to_levels(const std::uint8_t* units, std::size_t count, std::int16_t* levels)
{
    const std::int16_t* level_of = g711_tables().mulaw_level;
    for (std::size_t i = 0; i < count; ++i) {
        levels[i] = level_of[units[i]];
    }
}

void mulaw_line_to_levels(const std::uint8_t* units, std::size_t count, std::int16_t* levels)
{
    const std::int16_t* level_of = g711_tables().mulaw_line_level;
    for (std::size_t i = 0; i < count; ++i) {
        levels[i] = level_of[units[i]];
    }
}

void linear_to_levels(const std::uint8_t* units, std::size_t count, std::int16_t* levels)
{
    for (std::size_t i = 0; i < count; ++i) {
        levels[i] = static_cast<std::int16_t>(load_i16_le(units + 2 * i));
    }
}

void levels_to_linear(const std::int16_t* levels, std::size_t count, std::uint8_t* units)
{
    for (std::size_t i = 0; i < count; ++i) {
        store_u16_le(units + 2 * i, static_cast<std::uint16_t>(levels[i]));
    }
}

// The order of the rows matters: isdn_alaw_kind takes row 0 and gsm_kind row 5 by index, so a row
// put in between would shift them. GSM's unit is 2 bytes because its units are the decoded
// samples, not the frames.
constexpr RawKind kinds[] = {
    {"la", ".711", ".la ", "aLaw", "ISDN aLaw, bit-reversed (default)", 1, CodeLaw::alaw, true, true,
     line_codes_to_levels, alaw_line_codes},
    {"al", ".alaw", ".alaw .al .alw ", "aLaw std", "aLaw in standard bit order", 1, CodeLaw::alaw, false,
     false, alaw_to_levels, alaw_codes},
    {"ul", ".ulaw", ".ulaw .ul .ulw .mu .mulaw ", "uLaw std", "uLaw (mu-law)", 1, CodeLaw::mulaw, false,
     false, mulaw_to_levels, mulaw_codes},
    {"lu", ".lu", ".lu ", "uLaw", "uLaw, bit-reversed", 1, CodeLaw::mulaw, true, false, mulaw_line_to_levels,
     mulaw_line_codes},
    {"sln", ".sln", ".sln .slin ", "sLin 16-Bit", "16-bit signed linear, little-endian", 2, CodeLaw::linear,
     false, false, linear_to_levels, levels_to_linear},
    {"gsm", ".gsm", ".gsm ", "GSM",
     gsm_in_build ? "GSM 6.10, 33-byte frames" : "GSM 6.10 (not in this build)", 2, CodeLaw::linear, false,
     false, linear_to_levels, levels_to_linear, true},
};

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// text, in any case, equals the first length characters of word.
bool same_word(const char* text, const char* word, std::size_t length)
{
    // Only text is lowered, so word must be in lower case already. The test for the terminator
    // keeps a short text from being read past its end.
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == '\0' || lower(text[i]) != word[i]) {
            return false;
        }
    }
    // Text that goes on is another word: ".alaw" does not match ".al".
    return text[length] == '\0';
}

} // namespace

const RawKind& isdn_alaw_kind()
{
    return kinds[0];
}

const RawKind& gsm_kind()
{
    return kinds[5];
}

RawKindList raw_kind_list()
{
    return {kinds, sizeof kinds / sizeof kinds[0]};
}

const RawKind* find_raw_kind(const char* name)
{
    for (const RawKind& kind : kinds) {
        if (same_word(name, kind.name, std::strlen(kind.name))) {
            return &kind;
        }
    }
    return nullptr;
}

const RawKind* raw_kind_of_extension(const char* extension)
{
    for (const RawKind& kind : kinds) {
        for (const char* word = kind.extensions; *word != '\0';) {
            const std::size_t length = std::strcspn(word, " ");
            if (same_word(extension, word, length)) {
                return &kind;
            }
            // The step passes the word and its blank: ".la " has length 3, so 4 characters on
            // stands the terminator. Without the last blank the step would jump over it.
            word += length + 1;
        }
    }
    return nullptr;
}
