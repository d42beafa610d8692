#include "listfile.h"

#include "filestatus.h"

namespace headline {
namespace {

std::FILE* openlist(const char* path) { return std::fopen(path, "rb"); }

bool lengthoflist(std::FILE* file, std::uint64_t& length) {
    // The length comes from the open file itself, never from the path again.
    // Only a regular file has one: a directory, pipe or device fails here.
    filestatus status;
    if (!statusofopenfile(file, status) || status.kind != filestatus::type::regular) return false;
    length = status.length;
    return true;
}

std::size_t readlistbytes(std::FILE* file, void* into, std::size_t count) {
    return std::fread(into, 1, count, file);
}

void closelist(std::FILE* file) { std::fclose(file); }

}  // namespace

const listfileops stdlistfileops = {openlist, lengthoflist, readlistbytes, closelist};

}  // namespace headline
