/*
 * Keeps the output codings in one table and finds a row by an -e word or by PCM width. Callers get
 * pointers or references into that static table, and write samples through the row's from_levels
 * function, which is either a PCM writer here or a G.711 encoder.
 */
#include "wave/output_codings.h"

#include "stream/byte_order.h"

namespace {

void eight_bit_samples(const std::int16_t* levels, std::size_t count, std::uint8_t* bytes)
{
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = nearest_eight_bit(levels[i]);
    }
}

void sixteen_bit_samples(const std::int16_t* levels, std::size_t count, std::uint8_t* bytes)
{
    for (std::size_t i = 0; i < count; ++i) {
        store_u16_le(bytes + 2 * i, static_cast<std::uint16_t>(levels[i]));
    }
}

// coding_words and pcm_coding refer to these rows by index, so a new row belongs at the end.
constexpr WaveCoding codings[] = {
    {nullptr, 1, 8, 1, false, CodeLaw::linear, eight_bit_samples},
    {nullptr, 1, 16, 2, false, CodeLaw::linear, sixteen_bit_samples},
    {"aLaw", 6, 8, 1, true, CodeLaw::alaw, alaw_codes},
    {"uLaw", 7, 8, 1, true, CodeLaw::mulaw, mulaw_codes},
};

// -e's words, as sox has them; PCM's width comes from -q.
const struct {
    const char* word;
    const WaveCoding* coding;
} coding_words[] = {
    {"signed", &codings[1]}, {"unsigned", &codings[1]}, {"a-law", &codings[2]},
    {"mu-law", &codings[3]}, {"u-law", &codings[3]},
};

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_word(const char* text, const char* word)
{
    // Only text is folded to lower case, so the words in the table must be lower case already.
    for (; *word != '\0'; ++text, ++word) {
        if (*text == '\0' || lower(*text) != *word) {
            return false;
        }
    }
    return *text == '\0';
}

} // namespace

const WaveCoding* find_wave_coding(const char* word)
{
    for (const auto& entry : coding_words) {
        if (same_word(word, entry.word)) {
            return entry.coding;
        }
    }
    return nullptr;
}

std::string wave_coding_words()
{
    std::string words;
    const std::size_t count = sizeof coding_words / sizeof coding_words[0];
    for (std::size_t i = 0; i < count; ++i) {
        // Gives "signed, unsigned, a-law, mu-law or u-law".
        words += i == 0 ? "" : i + 1 == count ? " or " : ", ";
        words += coding_words[i].word;
    }
    return words;
}

const WaveCoding& pcm_coding(int bits)
{
    // Every width other than 8 gets the 16-bit row.
    return bits == 8 ? codings[0] : codings[1];
}
