#include "listfile.h"

#include "filestatus.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace headline {

// The list is read in a few large reads into buffers of its own, so the
// stream keeps no buffer: without one, each read goes straight into the
// caller's bytes, and the stream neither allocates nor asks the file's
// block size (a status call of its own) at the first read.
#ifdef _WIN32
// Opening a file never waits on Windows: a pipe with no free instance, for
// one, fails at once.
std::FILE* openlistfile(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file != nullptr) std::setvbuf(file, nullptr, _IONBF, 0);
    return file;
}
#else
// fopen would block in open(2) on a FIFO that no process writes, and the
// host's thread would never come back. Opened without blocking, it fails the
// status instead, before any read. The flag stays set: only a regular file
// passes the status, and the flag changes nothing in a regular file's reads.
std::FILE* openlistfile(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        ::close(fd);
        return nullptr;
    }
    std::setvbuf(file, nullptr, _IONBF, 0);
    return file;
}
#endif

namespace {

bool statusoflist(std::FILE* file, liststatus& status) {
    // Taken from the open file itself, never from the path again. Only a
    // regular file has a length: a directory, pipe or device fails here.
    filestatus seen;
    if (!statusofopenfile(file, seen) || seen.kind != filestatus::type::regular) return false;
    status = {seen.length, seen.written, seen.changed};
    return true;
}

}  // namespace

std::size_t readlistfile(std::FILE* file, void* into, std::size_t count) { return std::fread(into, 1, count, file); }

void closelistfile(std::FILE* file) { std::fclose(file); }

const listfileops stdlistfileops = {openlistfile, statusoflist, readlistfile, closelistfile};

}  // namespace headline
