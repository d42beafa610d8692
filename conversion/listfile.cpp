#include "listfile.h"

#include "filestatus.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace headline {
namespace {

#ifdef _WIN32
// Opening a file never waits on Windows: a pipe with no free instance, for
// one, fails at once.
std::FILE* openlist(const char* path) { return std::fopen(path, "rb"); }
#else
// fopen would block in open(2) on a FIFO that no process writes, and the
// host's thread would never come back. Opened without blocking, it fails the
// status instead, before any read; a regular file reads as it would without
// the flag, which is cleared all the same so that no read can come back
// early with EAGAIN.
std::FILE* openlist(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    const int flags = fcntl(fd, F_GETFL);
    std::FILE* file = flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ? nullptr : fdopen(fd, "rb");
    if (file == nullptr) ::close(fd);
    return file;
}
#endif

bool statusoflist(std::FILE* file, liststatus& status) {
    // Taken from the open file itself, never from the path again. Only a
    // regular file has a length: a directory, pipe or device fails here.
    filestatus seen;
    if (!statusofopenfile(file, seen) || seen.kind != filestatus::type::regular) return false;
    status = {seen.length, seen.written, seen.changed};
    return true;
}

std::size_t readlistbytes(std::FILE* file, void* into, std::size_t count) {
    return std::fread(into, 1, count, file);
}

void closelist(std::FILE* file) { std::fclose(file); }

}  // namespace

const listfileops stdlistfileops = {openlist, statusoflist, readlistbytes, closelist};

}  // namespace headline
