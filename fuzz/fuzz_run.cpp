// libFuzzer target over one whole run of the program: the fuzz data is an
// option byte followed by the bytes of the input file. The input is written
// into a private temporary folder (orvane-fuzz-XXXXXX in the working
// directory, removed at exit), run() converts it with the options the byte
// selects, and every file the run left is removed again, so that each input
// starts from the same empty folder.
//
// Option byte, bit by bit:
//   0     -q8 instead of the default 16 bits
//   1-2   -f: 8, 11, 22 or 44 kHz
//   3     -s
//   4-6   where the output goes (see output_argument)
//   7     the input is named "in.WAV" instead of "in", so that an A-law
//         input's default output name is the input itself
//
// Each input runs five times with those options: from the file, from the
// file again with -g (G.711's levels and band-limited rate changes), from
// the file with a raw kind (GSM among them) and a WAVE coding picked by the
// option bits, through a FIFO under the same name that a thread fills, so
// that detection from the read-ahead and the streamed WAVE data meet every
// input as well, and through the FIFO with -t gsm, which reads a raw input
// as GSM 6.10 frames and writes a WAVE input as such frames.
//
// Besides the sanitizers' own checks the target aborts when a run ends with
// a status other than 0 or 1, leaves a file descriptor open, or leaves a
// temporary output file (a name starting with a dot) in its folder.

#include "cli/run.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct FuzzFolder {
    std::string path;          // private folder for the files of one run
    std::FILE* sink = nullptr; // /dev/null, for the console
};

// Left allocated on purpose: the exit handler below still needs the path
// after static objects are gone.
FuzzFolder* fuzz_folder = nullptr;

void remove_folder_at_exit()
{
    std::error_code error;
    fs::remove_all(fuzz_folder->path, error);
}

// The folder is made in the working directory and named relatively, with
// no dot in its name, so that the runs' names are the same whatever the
// working directory is.
std::string make_folder()
{
    char name[] = "orvane-fuzz-XXXXXX";
    if (mkdtemp(name) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    return name;
}

const FuzzFolder& folder()
{
    if (fuzz_folder == nullptr) {
        fuzz_folder = new FuzzFolder;
        fuzz_folder->path = make_folder();
        // ORVANE_FUZZ_CONSOLE=1 shows the console, to follow one input by hand.
        const char* show = std::getenv("ORVANE_FUZZ_CONSOLE");
        fuzz_folder->sink = show != nullptr && show[0] == '1' ? stderr : std::fopen("/dev/null", "w");
        if (fuzz_folder->sink == nullptr) {
            std::perror("/dev/null");
            std::abort();
        }
        std::atexit(remove_folder_at_exit);
    }
    return *fuzz_folder;
}

void empty_folder(const std::string& path)
{
    std::error_code error;
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
}

// The first entry of the folder whose name starts with a dot, as the
// output's temporary file does; empty when there is none.
std::string temporary_left(const std::string& path)
{
    std::error_code error;
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.empty() && name[0] == '.') {
            return name;
        }
    }
    return std::string();
}

int count_open_descriptors()
{
    int count = 0;
    std::error_code error;
    for (fs::directory_iterator it("/proc/self/fd", error), end; !error && it != end; it.increment(error)) {
        ++count;
    }
    return count;
}

bool write_file(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// The -o argument for bits 4-6 of the option byte, or an empty text for
// the default output name. Links are made here, next to the input.
std::string output_argument(int choice, const std::string& dir, const std::string& input)
{
    switch (choice) {
    case 1:
        return "-o" + dir + "/out";
    case 2:
        return "-o" + input; // the input itself
    case 3:
        // A relative link target counts from the link's own folder.
        if (symlink(fs::path(input).filename().c_str(), (dir + "/soft").c_str()) != 0) {
            std::abort();
        }
        return "-o" + dir + "/soft";
    case 4:
        if (link(input.c_str(), (dir + "/hard").c_str()) != 0) {
            std::abort();
        }
        return "-o" + dir + "/hard";
    case 5:
        return "-o" + dir; // a folder
    case 6:
        return "-o" + dir + "/missing/out"; // in a folder that does not exist
    case 7:
        return "-o/dev/full"; // every write fails
    default:
        return std::string();
    }
}

// The input as a FIFO at input, which a thread fills once the run opens it
// and closes, so that the run reads to an end. A run that never opens it
// (it failed before) releases the thread through stop_pipe_writer.
struct PipeWriter {
    std::string name;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::thread thread;
};

void write_into_fifo(const PipeWriter& writer)
{
    const int descriptor = open(writer.name.c_str(), O_WRONLY);
    if (descriptor < 0) {
        return;
    }
    std::size_t written = 0;
    while (written < writer.size) {
        // Fails (EPIPE, with SIGPIPE ignored) once a run stops reading early.
        const ssize_t n = write(descriptor, writer.data + written, writer.size - written);
        if (n <= 0) {
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    close(descriptor);
}

void start_pipe_writer(PipeWriter& writer, const std::string& input, const std::uint8_t* data,
                       std::size_t size)
{
    static const bool ignored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)ignored;
    if (mkfifo(input.c_str(), 0600) != 0) {
        std::perror(input.c_str());
        std::abort();
    }
    writer.name = input;
    writer.data = data;
    writer.size = size;
    writer.thread = std::thread(write_into_fifo, std::cref(writer));
}

void stop_pipe_writer(PipeWriter& writer)
{
    // A writer still waiting for a reader gets one that it cannot block on.
    const int reader = open(writer.name.c_str(), O_RDONLY | O_NONBLOCK);
    writer.thread.join();
    if (reader >= 0) {
        close(reader);
    }
}

void run_once(const FuzzFolder& f, unsigned options, const std::string& input, PipeWriter* writer,
              bool g711 = false, bool kinds = false, bool gsm = false)
{
    static const char* const rates[] = {"-f8", "-f11", "-f22", "-f44"};
    std::vector<std::string> arguments = {"orvane", input, (options & 1u) != 0 ? "-q8" : "-q16",
                                          rates[(options >> 1) & 3u]};
    if (g711) {
        arguments.push_back("-g");
    }
    if (kinds) {
        // A raw kind and a WAVE coding from the same option bits.
        static const char* const kind_words[] = {"-tla", "-tal", "-tul", "-tlu", "-tsln", "-tgsm"};
        static const char* const coding_words[] = {"-esigned", "-ea-law", "-emu-law", "-eunsigned"};
        arguments.push_back(kind_words[options % 6]);
        arguments.push_back(coding_words[(options >> 4) & 3u]);
    }
    if (gsm) {
        arguments.push_back("-tgsm");
    }
    if ((options & 8u) != 0) {
        arguments.push_back("-s");
    }
    const std::string output = output_argument(static_cast<int>((options >> 4) & 7u), f.path, input);
    if (!output.empty()) {
        arguments.push_back(output);
    }
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    argv.push_back(nullptr);

    Console console;
    console.out = f.sink;
    console.err = f.sink;
    const int descriptors = count_open_descriptors();
    const int status = run(static_cast<int>(arguments.size()), argv.data(), console);
    if (writer != nullptr) {
        stop_pipe_writer(*writer);
    }
    if (status != 0 && status != 1) {
        std::fprintf(stderr, "run returned %d\n", status);
        std::abort();
    }
    if (count_open_descriptors() != descriptors) {
        std::fprintf(stderr, "run left a file descriptor open\n");
        std::abort();
    }
    const std::string left = temporary_left(f.path);
    if (!left.empty()) {
        std::fprintf(stderr, "run left a temporary file: %s\n", left.c_str());
        std::abort();
    }
    empty_folder(f.path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const FuzzFolder& f = folder();
    const unsigned options = data[0];
    const std::string input = f.path + ((options & 0x80u) != 0 ? "/in.WAV" : "/in");
    if (!write_file(input, data + 1, size - 1)) {
        std::perror(input.c_str());
        std::abort();
    }
    run_once(f, options, input, nullptr);
    if (!write_file(input, data + 1, size - 1)) {
        std::perror(input.c_str());
        std::abort();
    }
    run_once(f, options, input, nullptr, true);
    if (!write_file(input, data + 1, size - 1)) {
        std::perror(input.c_str());
        std::abort();
    }
    run_once(f, options, input, nullptr, false, true);

    // The FIFO takes the file's place under the same name.
    PipeWriter writer;
    start_pipe_writer(writer, input, data + 1, size - 1);
    run_once(f, options, input, &writer);

    // GSM through the FIFO, whatever the option bits: a raw input read as
    // frames of unknown number, a WAVE input written as frames.
    PipeWriter gsm_writer;
    start_pipe_writer(gsm_writer, input, data + 1, size - 1);
    run_once(f, options, input, &gsm_writer, false, false, true);
    return 0;
}
