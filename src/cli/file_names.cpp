#include "file_names.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <climits>

std::filesystem::path file_path(const std::string& name)
{
    // What the system does with the name that fopen passes on: convert it
    // from the code page of the file calls, with no check of its bytes.
    const UINT code_page = AreFileApisANSI() ? CP_ACP : CP_OEMCP;
    if (name.empty() || name.size() > INT_MAX) {
        return std::filesystem::path();
    }
    const int size = static_cast<int>(name.size());
    const int length = MultiByteToWideChar(code_page, 0, name.data(), size, nullptr, 0);
    if (length <= 0) {
        return std::filesystem::path();
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(code_page, 0, name.data(), size, &wide[0], length);
    return std::filesystem::path(wide);
}

#else

std::filesystem::path file_path(const std::string& name)
{
    return std::filesystem::path(name);
}

#endif
