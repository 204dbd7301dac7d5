#include "cli/output_file.h"

#include "cli/file_names.h"
#include "cli/interrupts.h"
#include "cli/standard_streams.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include "cli/windows_text.h"

#include <fcntl.h>
#include <io.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
unsigned long process_number()
{
    return GetCurrentProcessId();
}
#else
unsigned long process_number()
{
    return static_cast<unsigned long>(getpid());
}
#endif

// ".rec.WAV.k3Zq9a" beside rec.WAV: the dot hides it from a plain listing,
// the output's name tells a person what it is, and the letters, from the
// process, the clock and the try, keep two runs from picking the same one
// (the file is made only where no file of the name exists, in any case).
fs::path temporary_beside(const fs::path& target, unsigned attempt)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uint64_t mix =
        static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    mix ^= static_cast<std::uint64_t>(process_number()) << 32;
    mix += 0x9E3779B97F4A7C15u * (attempt + 1u);
    fs::path::string_type name;
    name += '.';
    name += target.filename().native();
    name += '.';
    for (int i = 0; i < 6; ++i) {
        mix ^= mix >> 29;
        mix *= 0xBF58476D1CE4E5B9u;
        mix ^= mix >> 32;
        name += static_cast<fs::path::value_type>(letters[mix % (sizeof letters - 1)]);
    }
    return target.parent_path() / name;
}

// A name that can stand for a file in its folder: not a folder's own
// spelling ("out/", ".", "..").
bool names_a_file(const fs::path& target)
{
    const fs::path name = target.filename();
    return !name.empty() && name != "." && name != "..";
}

// Tries of names for the temporary file before the output is written in
// place instead; each one is taken only when some other file has it.
constexpr unsigned temporary_attempts = 100;

// The file that the output's name leads to, where there is one.
struct Existing {
    bool exists = false;
#ifndef _WIN32
    struct stat status;
#endif
};

#ifdef _WIN32

// Whether the output is a file that can be replaced under a new name (or a
// new one); false for what is written in place.
bool replaceable(const fs::path& target, Existing& existing)
{
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE probe =
        CreateFileW(target.c_str(), 0, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    BY_HANDLE_FILE_INFORMATION info;
    const bool regular = GetFileType(probe) == FILE_TYPE_DISK && GetFileInformationByHandle(probe, &info) &&
                         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && info.nNumberOfLinks == 1;
    CloseHandle(probe);
    if (!regular) {
        return false;
    }
    // What the open for writing would refuse (a read-only file, one that
    // another program holds) is refused there, as it always was.
    HANDLE writable = CreateFileW(target.c_str(), GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (writable == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(writable);
    existing.exists = true;
    return true;
}

// The new file, open for writing; nullptr where none could be made. It is
// shared for deleting, so that the console's handler can remove it while
// it is open.
std::FILE* create_temporary(const fs::path& temporary, const Existing&, bool& exists)
{
    HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        exists = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        return nullptr;
    }
    exists = false;
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (descriptor == -1) {
        CloseHandle(handle);
        DeleteFileW(temporary.c_str());
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, "wb");
    if (file == nullptr) {
        _close(descriptor);
        DeleteFileW(temporary.c_str());
    }
    return file;
}

void remove_file(const fs::path& name)
{
    DeleteFileW(name.c_str());
}

// ReplaceFileW keeps the replaced file's attributes and access list on the
// new one; a file that went away meanwhile is simply named anew.
bool take_place(const OutputFile& output)
{
    if (output.replaces && ReplaceFileW(output.target.c_str(), output.temporary.c_str(), nullptr,
                                        REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0) {
        return true;
    }
    if (output.replaces && GetFileAttributesW(output.target.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    return MoveFileExW(output.temporary.c_str(), output.target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

// In full: ReplaceFileW finds no folder in a bare name.
fs::path final_target(const std::string& name)
{
    const fs::path path = file_path(name);
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return error ? path : absolute;
}

#else

// The file a name leads to through symbolic links, each taken from the
// folder of the link that names it; the name itself when it is no link. A
// loop of links stays a link, which the open then refuses.
fs::path final_target(const std::string& name)
{
    fs::path current = file_path(name);
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(current, error)) {
            break;
        }
        const fs::path next = fs::read_symlink(current, error);
        if (error) {
            break;
        }
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current;
}

bool replaceable(const fs::path& target, Existing& existing)
{
    if (stat(target.c_str(), &existing.status) != 0) {
        return errno == ENOENT;
    }
    if (!S_ISREG(existing.status.st_mode) || existing.status.st_nlink > 1) {
        return false;
    }
    // What the open for writing would refuse (no write permission, a
    // read-only file system) is refused there, as it always was. Opened
    // without emptying it, this changes nothing.
    const int probe = open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (probe < 0) {
        return false;
    }
    close(probe);
    existing.exists = true;
    return true;
}

std::FILE* create_temporary(const fs::path& temporary, const Existing& existing, bool& exists)
{
    // A replacing file starts private and then takes the old one's owner,
    // where the process may give it away, and its permission bits; a new
    // output gets the usual mode under the umask.
    const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC,
                                existing.exists ? 0600 : 0666);
    if (descriptor < 0) {
        exists = errno == EEXIST;
        return nullptr;
    }
    exists = false;
    if (existing.exists) {
        if (fchown(descriptor, existing.status.st_uid, existing.status.st_gid) != 0) {
            // Not ours to give: the file stays the process's own.
        }
        fchmod(descriptor, existing.status.st_mode & 07777);
    }
    std::FILE* file = fdopen(descriptor, "wb");
    if (file == nullptr) {
        close(descriptor);
        unlink(temporary.c_str());
    }
    return file;
}

void remove_file(const fs::path& name)
{
    unlink(name.c_str());
}

bool take_place(const OutputFile& output)
{
    return std::rename(output.temporary.c_str(), output.target.c_str()) == 0;
}

#endif

// Opens a temporary file for the output; false when the output is to be
// written in place.
bool open_temporary(OutputFile& output, OutStream& out, const std::string& name)
{
    // Standard output under another name cannot be renamed.
    if (is_standard_output(name)) {
        return false;
    }
    const fs::path target = final_target(name);
    Existing existing;
    if (!names_a_file(target) || !replaceable(target, existing)) {
        return false;
    }
    const InterruptionsHeld held;
    for (unsigned attempt = 0; attempt < temporary_attempts; ++attempt) {
        fs::path temporary = temporary_beside(target, attempt);
        bool exists = false;
        std::FILE* file = create_temporary(temporary, existing, exists);
        if (file != nullptr) {
            output.target = target;
            output.temporary = std::move(temporary);
            output.replaces = existing.exists;
            interruption_target_set(output.temporary.c_str());
            out_open_file(out, file);
            return true;
        }
        if (!exists) {
            break; // the folder takes no new file: the output is written in place
        }
    }
    return false;
}

} // namespace

bool output_open(OutputFile& output, OutStream& out, const std::string& name)
{
    output = OutputFile{};
    return open_temporary(output, out, name) || out_open(out, name.c_str());
}

bool output_commit(OutputFile& output)
{
    if (output.temporary.empty()) {
        return true;
    }
    const bool renamed = take_place(output);
    if (!renamed) {
        remove_file(output.temporary);
    }
    interruption_target_clear();
    output.temporary.clear();
    return renamed;
}

void output_discard(OutputFile& output)
{
    if (output.temporary.empty()) {
        return;
    }
    // Removed before the handler lets go of it, so that an interruption in
    // between removes it all the same.
    remove_file(output.temporary);
    interruption_target_clear();
    output.temporary.clear();
}
