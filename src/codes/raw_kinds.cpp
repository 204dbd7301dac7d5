#include "codes/raw_kinds.h"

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

// 16-bit signed little-endian units are the levels themselves.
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

constexpr RawKind kinds[] = {
    {"la", ".711", "aLaw", 1, CodeLaw::alaw, true, true, line_codes_to_levels, alaw_line_codes},
    {"gsm", ".gsm", "GSM", 2, CodeLaw::linear, false, false, linear_to_levels, levels_to_linear, true,
     ".gsm"},
};

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_text_any_case(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (lower(*a) != lower(*b)) {
            return false;
        }
    }
    return *a == *b;
}

} // namespace

const RawKind& isdn_alaw_kind()
{
    return kinds[0];
}

const RawKind& gsm_kind()
{
    return kinds[1];
}

const RawKind* find_raw_kind(const char* name)
{
    for (const RawKind& kind : kinds) {
        if (same_text_any_case(kind.name, name)) {
            return &kind;
        }
    }
    return nullptr;
}

const RawKind* raw_kind_named_by(const char* file_name)
{
    const std::size_t length = std::strlen(file_name);
    for (const RawKind& kind : kinds) {
        const std::size_t ending = kind.named_by == nullptr ? 0 : std::strlen(kind.named_by);
        if (ending > 0 && length > ending && same_text_any_case(file_name + length - ending, kind.named_by)) {
            return &kind;
        }
    }
    return nullptr;
}

RawKindList raw_kind_list()
{
    return {kinds, sizeof kinds / sizeof kinds[0]};
}
