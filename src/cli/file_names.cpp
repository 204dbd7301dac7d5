#include "cli/file_names.h"

#ifdef _WIN32
#include "cli/windows_text.h"

std::filesystem::path file_path(const std::string& name)
{
    // What the system does with the name that fopen passes on: convert it
    // from the code page of the file calls, with no check of its bytes.
    const UINT code_page = AreFileApisANSI() ? CP_ACP : CP_OEMCP;
    return std::filesystem::path(widen_text(name, code_page));
}

#else

std::filesystem::path file_path(const std::string& name)
{
    return std::filesystem::path(name);
}

#endif
