// What happens when the process is told to stop while it writes: the
// output's temporary file goes, and the process ends as it was asked to.
#ifndef ORVANE_INTERRUPTS_H
#define ORVANE_INTERRUPTS_H

#include <filesystem>

#ifndef _WIN32
#include <signal.h>
#endif

// Called once at the start of the process. POSIX: SIGINT, SIGTERM and SIGHUP
// remove the temporary file, if there is one, and then end the process by
// the same signal; a signal that was ignored when the process started (under
// nohup, in a background job) stays ignored. SIGXFSZ is ignored, so that a
// write past a file-size limit fails like any other and the run cleans up.
// Windows: Ctrl-C, Ctrl-Break and closing the console do the same through
// the console's handler.
void install_interrupt_handlers();

// The temporary file that an interruption removes from now on, named as the
// system's calls take it; the text must stay alive until
// interruption_target_clear. One at a time.
void interruption_target_set(const std::filesystem::path::value_type* name);
void interruption_target_clear();

// Holds back the interruptions while a temporary file is made and set as
// the target, so that none falls between the two. Windows calls its
// handler on a thread of its own, which waits for nothing here.
struct InterruptionsHeld {
    InterruptionsHeld();
    ~InterruptionsHeld();
    InterruptionsHeld(const InterruptionsHeld&) = delete;
    InterruptionsHeld& operator=(const InterruptionsHeld&) = delete;
#ifndef _WIN32
    sigset_t saved;
#endif
};

#endif
