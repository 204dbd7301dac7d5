// Texts handed to the Windows API, which takes UTF-16.
#ifndef ORVANE_WINDOWS_TEXT_H
#define ORVANE_WINDOWS_TEXT_H

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

// The text read in the given code page, with no check of its bytes, as the
// system reads a narrow name; empty when it cannot be converted.
std::wstring widen_text(const std::string& text, UINT code_page);

#endif

#endif
