#include "listfile.h"

#include <sys/stat.h>

namespace headline {
namespace {

std::FILE* openlist(const char* path) { return std::fopen(path, "rb"); }

bool lengthoflist(std::FILE* file, std::uint64_t& length) {
    // The length comes from the open file itself, never from the path again.
    // Only a regular file has one: a directory, pipe or device fails here.
#ifdef _WIN32
    struct _stati64 st;
    if (_fstati64(_fileno(file), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) return false;
#else
    struct stat st;
    if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return false;
#endif
    if (st.st_size < 0) return false;
    length = static_cast<std::uint64_t>(st.st_size);
    return true;
}

std::size_t readlistbytes(std::FILE* file, void* into, std::size_t count) {
    return std::fread(into, 1, count, file);
}

void closelist(std::FILE* file) { std::fclose(file); }

}  // namespace

const listfileops stdlistfileops = {openlist, lengthoflist, readlistbytes, closelist};

}  // namespace headline
