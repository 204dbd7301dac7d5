// The process's own standard streams as an input or an output: "-" names
// them, and an output may also be standard output under another name.
#ifndef ORVANE_STANDARD_STREAMS_H
#define ORVANE_STANDARD_STREAMS_H

#include <string>

// "-": standard input as the input, standard output as the output.
bool is_standard_stream_name(const std::string& name);

// True when writing to the named output writes to the process's standard
// output: "-", or a name of the same file or pipe ("/dev/stdout", or the
// file that standard output was redirected to), though not of a device.
bool is_standard_output(const std::string& output_name);

// True when both names are one FIFO, which the file system library will not
// compare: read and written by the same run it would wait for itself.
bool same_fifo(const std::string& a, const std::string& b);

// Whether the arguments send the audio to standard output: the output that
// -o names, or with none, a "-" input or a default output name that is
// standard output. Read ahead of the run, which prints as it goes, from
// every argument, so that not even the banner lands in the audio: a -o
// after an argument that ends the run (a -h, a refused value, a second
// name) counts too.
bool arguments_send_audio_to_standard_output(int argc, const char* const* argv);

#endif
