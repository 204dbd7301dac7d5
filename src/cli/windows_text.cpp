/*
 * Converts narrow text to UTF-16 in two passes, one to measure and one to fill.
 */
#include "cli/windows_text.h"

#ifdef _WIN32

#include <climits>

std::wstring widen_text(const std::string& text, UINT code_page)
{
    // The API takes an int length and fails on zero, hence both tests before the cast.
    if (text.empty() || text.size() > INT_MAX) {
        return std::wstring();
    }
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(code_page, 0, text.data(), size, nullptr, 0);
    if (length <= 0) {
        return std::wstring();
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(code_page, 0, text.data(), size, &wide[0], length);
    return wide;
}

#endif
