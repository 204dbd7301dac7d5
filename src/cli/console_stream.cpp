#include "cli/console_stream.h"

#ifdef _WIN32
#include "cli/windows_text.h"

#include <io.h>

namespace {

// The console's handle behind the stream, or null when the stream goes to
// a file or a pipe.
HANDLE console_handle(std::FILE* stream)
{
    const int descriptor = _fileno(stream);
    if (descriptor < 0) {
        return nullptr;
    }
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !GetConsoleMode(handle, &mode)) {
        return nullptr;
    }
    return handle;
}

// The text in UTF-16, with CR LF for each line feed as the C runtime's text
// mode writes it; empty when it cannot be converted.
std::wstring console_line_text(const std::string& text)
{
    const std::wstring wide = widen_text(text, CP_ACP);
    std::wstring lines;
    for (const wchar_t c : wide) {
        if (c == L'\n') {
            lines += L'\r';
        }
        lines += c;
    }
    return lines;
}

} // namespace

void write_console_text(std::FILE* stream, const std::string& text)
{
    const HANDLE console = console_handle(stream);
    const std::wstring wide = console == nullptr ? std::wstring() : console_line_text(text);
    if (wide.empty()) {
        std::fwrite(text.data(), 1, text.size(), stream);
        return;
    }
    // After whatever the stream still holds.
    std::fflush(stream);
    const wchar_t* rest = wide.data();
    std::size_t left = wide.size();
    while (left > 0) {
        const DWORD chunk = left > 4096 ? 4096 : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteConsoleW(console, rest, chunk, &written, nullptr) || written == 0) {
            return; // a console write that fails changes nothing
        }
        rest += written;
        left -= written;
    }
}

#else

void write_console_text(std::FILE* stream, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
}

#endif
