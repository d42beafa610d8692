// The C runtime's file calls behind the conversion's table of them
// (listfileops.h), on Windows and elsewhere.
#include "listfileops.h"

#include "filestatus.h"

#ifndef _WIN32
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>
#endif

namespace headline {

#ifdef _WIN32
// The list is read in a few large reads into buffers of its own, so the
// stream keeps no buffer: without one, each read goes straight into the
// caller's bytes, and the stream neither allocates nor asks the file's
// block size (a status call of its own) at the first read. Opening a file
// never waits on Windows: a pipe with no free instance, for one, fails at
// once.
listhandle openlistfile(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file != nullptr) std::setvbuf(file, nullptr, _IONBF, 0);
    return file;
}

std::size_t readlistfile(listhandle file, void* into, std::size_t count) { return std::fread(into, 1, count, file); }

void closelistfile(listhandle file) { std::fclose(file); }
#else
// open(2) would block on a FIFO that no process writes, and the host's
// thread would never come back. Opened without blocking, it fails the
// status instead, before any read. The flag stays set: only a regular file
// passes the status, and the flag changes nothing in a regular file's
// reads.
listhandle openlistfile(const char* path) { return ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); }

// A read may deliver less than asked before the end (a signal, or more
// than one read(2) takes at once), so it reads on until the end or an
// error, as fread does.
std::size_t readlistfile(listhandle file, void* into, std::size_t count) {
    std::size_t arrived = 0;
    while (arrived < count) {
        const ssize_t n = ::read(file, static_cast<char*>(into) + arrived, count - arrived);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        arrived += static_cast<std::size_t>(n);
    }
    return arrived;
}

void closelistfile(listhandle file) { ::close(file); }
#endif

namespace {

bool statusoflist(listhandle file, liststatus& status) {
    // Taken from the open file itself, never from the path again. Only a
    // regular file has a length: a directory, pipe or device fails here.
    filestatus seen;
#ifdef _WIN32
    const int descriptor = _fileno(file);
#else
    const int descriptor = file;
#endif
    if (!statusofopenfile(descriptor, seen) || seen.kind != filestatus::type::regular) return false;
    status = {seen.length, seen.written, seen.changed};
    return true;
}

}  // namespace

const listfileops stdlistfileops = {openlistfile, statusoflist, readlistfile, closelistfile};

}  // namespace headline
