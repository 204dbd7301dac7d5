#include "cli/interrupts.h"
#include "cli/run.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    install_interrupt_handlers();
    Console console;
    const int status = run(argc, argv, console);
    // A console write that fails changes nothing; what matters is
    // that everything reaches it before the process ends.
    std::fflush(stdout);
    return status;
}
