#include "codes/raw_kinds.h"

namespace {

void line_codes_to_levels(const std::uint8_t* units, std::size_t count, std::int16_t* levels)
{
    const std::int16_t* level_of = g711_tables().line_code_level;
    for (std::size_t i = 0; i < count; ++i) {
        levels[i] = level_of[units[i]];
    }
}

constexpr RawKind kinds[] = {
    {"la", ".711", "aLaw", 1, CodeLaw::alaw, true, true, line_codes_to_levels, alaw_line_codes},
};

} // namespace

const RawKind& isdn_alaw_kind()
{
    return kinds[0];
}

RawKindList raw_kind_list()
{
    return {kinds, sizeof kinds / sizeof kinds[0]};
}
