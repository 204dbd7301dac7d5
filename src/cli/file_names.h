// File names as the file system's own calls see them.
#ifndef ORVANE_FILE_NAMES_H
#define ORVANE_FILE_NAMES_H

#include <filesystem>
#include <string>

// The path of the file that std::fopen(name) opens, for the queries by
// name. On Windows the C runtime hands a narrow name to the system, which
// reads it in the code page of its file calls (UTF-8 under the program's
// manifest), while std::filesystem::path would read it in the C runtime's
// "C" locale: beyond ASCII, the two name different files.
std::filesystem::path file_path(const std::string& name);

#endif
