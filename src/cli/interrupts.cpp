#include "cli/interrupts.h"

#ifdef _WIN32
#include "cli/windows_text.h"
#else
#include <unistd.h>
#endif

namespace {

// Read by the handler, which may run at any moment: a plain pointer that is
// written whole, set only after the text it points at is complete.
const std::filesystem::path::value_type* volatile interruption_target = nullptr;

} // namespace

void interruption_target_set(const std::filesystem::path::value_type* name)
{
    interruption_target = name;
}

void interruption_target_clear()
{
    interruption_target = nullptr;
}

#ifdef _WIN32

namespace {

BOOL WINAPI on_console_event(DWORD event)
{
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
        // The file is open for writing on the main thread; it was opened to
        // let this delete it, and it goes when the process ends.
        const wchar_t* name = interruption_target;
        if (name != nullptr) {
            DeleteFileW(name);
        }
    }
    // The system's own handler ends the process, as it would have.
    return FALSE;
}

} // namespace

void install_interrupt_handlers()
{
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

InterruptionsHeld::InterruptionsHeld()
{
}

InterruptionsHeld::~InterruptionsHeld()
{
}

#else

namespace {

const int interruptions[] = {SIGINT, SIGTERM, SIGHUP};

// Only async-signal-safe calls: unlink, then the signal's default action
// restored and the signal let through, so that raising it again ends the
// process by that signal and the shell sees it as such. The handler is
// installed with SA_RESETHAND and SA_NODEFER already; saying so again here
// serves where a layer between (a sanitizer's runtime) holds the signal
// back while the handler runs. Should the process still stand, it ends
// with the status a shell gives that signal.
extern "C" void on_interruption(int signal_number)
{
    const char* name = interruption_target;
    if (name != nullptr) {
        unlink(name);
    }
    struct sigaction restore = {};
    restore.sa_handler = SIG_DFL;
    sigemptyset(&restore.sa_mask);
    sigaction(signal_number, &restore, nullptr);
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, signal_number);
    sigprocmask(SIG_UNBLOCK, &own, nullptr);
    raise(signal_number);
    _exit(128 + signal_number);
}

} // namespace

void install_interrupt_handlers()
{
    for (const int signal_number : interruptions) {
        struct sigaction before;
        if (sigaction(signal_number, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action = {};
        action.sa_handler = on_interruption;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigaction(signal_number, &action, nullptr);
    }
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

InterruptionsHeld::InterruptionsHeld()
{
    sigset_t held;
    sigemptyset(&held);
    for (const int signal_number : interruptions) {
        sigaddset(&held, signal_number);
    }
    pthread_sigmask(SIG_BLOCK, &held, &saved);
}

InterruptionsHeld::~InterruptionsHeld()
{
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

#endif
