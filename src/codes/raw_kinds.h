// The raw (headerless, 8000 Hz mono) kinds of file the program reads and
// writes, one row each: what a unit of the file is, how it becomes a
// 16-bit level or a carried G.711 code and back, and how files of it are
// named. A new kind is a new row, plus its two functions where its
// arithmetic is new.
#ifndef ORVANE_RAW_KINDS_H
#define ORVANE_RAW_KINDS_H

#include "codes/g711.h"

#include <cstddef>
#include <cstdint>

struct RawKind {
    const char* name;       // as -t takes it, in lower case
    const char* extension;  // of a default output name
    const char* extensions; // the names that mean the kind, in lower case, each ending in a blank
    const char* info_name;  // in the information line
    const char* help_text;  // what it is, in --help
    std::size_t unit_bytes; // bytes of one sample
    CodeLaw law;            // the G.711 law of its codes; linear for levels
    bool line_order;        // codes bit-reversed, as an ISDN line carries them
    bool classic;           // without -g the program's classic conversion serves it
    // G.711's levels of count units, and the units of count levels.
    void (*to_levels)(const std::uint8_t* units, std::size_t count, std::int16_t* levels);
    void (*from_levels)(const std::int16_t* levels, std::size_t count, std::uint8_t* units);
    // The file holds GSM 6.10 frames, which libgsm decodes into the units
    // (16-bit levels) and makes of them (codes/gsm_stream.h).
    bool gsm_frames = false;
};

// ISDN A-law: the program's own kind, and the default.
const RawKind& isdn_alaw_kind();

// GSM 6.10 in raw frames of 33 bytes (.gsm).
const RawKind& gsm_kind();

// Every row, the default first.
struct RawKindList {
    const RawKind* rows;
    std::size_t count;
};
RawKindList raw_kind_list();

// The kind of a -t value, in either case; nullptr for none.
const RawKind* find_raw_kind(const char* name);

// The kind that a name's extension (".alaw", with its dot, in any case)
// means; nullptr for an extension that means none.
const RawKind* raw_kind_of_extension(const char* extension);

#endif
