// One run of the program, from the arguments to the exit status.
#ifndef ORVANE_RUN_H
#define ORVANE_RUN_H

#include "cli/console.h"

// Returns the exit status: 0 after a finished conversion or the help
// option, 1 otherwise. Every file it opens is closed again on return.
int run(int argc, const char* const* argv, Console& console);

#endif
