// Which levels an A-law code stands for, and so which code a level gets:
// one choice for both directions of a run.
#ifndef ORVANE_LEVELS_H
#define ORVANE_LEVELS_H

enum class Levels {
    ladder, // the program's own level ladder, as its classic files have always had it
    g711,   // G.711's levels and encoder, as sox has them
};

#endif
