// Writing a text that may hold file names on one of the console's streams.
#ifndef ORVANE_CONSOLE_STREAM_H
#define ORVANE_CONSOLE_STREAM_H

#include <cstdio>
#include <string>

// Writes the text's bytes to the stream as they are. Only a Windows console
// gets the text otherwise: as UTF-16 through the console's own call, read
// from the code page the arguments came in (UTF-8 under the program's
// manifest), so that a name shows right whatever code page the console is
// set to, and the console's setting, which the shell shares, stays alone.
// A redirected stream still gets the bytes.
void write_console_text(std::FILE* stream, const std::string& text);

#endif
