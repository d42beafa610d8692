// One configurable list file for the conversion's file access: in memory
// (what `content` holds, whatever the path) or a real file (through the
// conversion's own file calls), with the faults a test asks for: the open
// (refused, as errno tells) or the status fails, the status tells another
// length, the reads stop delivering after so many bytes in all, or the file
// is changed before a given read, as another program would change it. One
// at a time: the table's functions are plain pointers, so its settings are
// static.
#ifndef HEADLINE_SUPPORT_FAKELISTFILE_H
#define HEADLINE_SUPPORT_FAKELISTFILE_H

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "listfileops.h"

namespace headline::test {

// What the fake file does; by default, deliver its bytes in memory.
struct fakefilesettings {
    bool ondisk = false;  // a real file, at the path given
    bool opens = true;
    bool hasstatus = true;
    std::optional<std::uint64_t> length;  // what the status tells instead of the length
    std::optional<char> fill;             // what the reads deliver instead of the bytes
    std::size_t delivers = SIZE_MAX;      // bytes in all, over every read
    void (*beforeread)(int) = nullptr;    // with the read's number, from 1
};

struct fakelistfile {
    using settings = fakefilesettings;

    static inline settings set;
    // The file in memory.
    static inline std::string content;
    // Counts since ops() was last called.
    static inline std::size_t position = 0;
    static inline std::size_t delivered = 0;
    static inline int reads = 0;
    static inline int openfiles = 0;

    static listfileops ops(settings how, std::string list = {}) {
        set = std::move(how);
        content = std::move(list);
        position = delivered = 0;
        reads = openfiles = 0;
        return {open, status, read, close};
    }

private:
    // The file in memory's handle: never one that a real file has.
#ifdef _WIN32
    static inline char object = 0;
    static listhandle inmemory() { return reinterpret_cast<std::FILE*>(&object); }
#else
    static listhandle inmemory() { return INT_MAX; }
#endif

    static listhandle open(const char* path) {
        if (!set.opens) {
            errno = EACCES;  // as the system's open tells a refusal
            return nolistfile;
        }
        const listhandle file = set.ondisk ? stdlistfileops.open(path) : inmemory();
        if (file != nolistfile) ++openfiles;
        return file;
    }
    static bool status(listhandle file, liststatus& seen) {
        if (!set.hasstatus) return false;
        if (set.ondisk) {
            if (!stdlistfileops.status(file, seen)) return false;
        } else {
            seen = {content.size(), 1, 1};
        }
        if (set.length) seen.length = *set.length;
        return true;
    }
    static std::size_t read(listhandle file, void* into, std::size_t count) {
        ++reads;
        if (set.beforeread) set.beforeread(reads);
        count = std::min(count, set.delivers - std::min(set.delivers, delivered));
        std::size_t n = 0;
        if (set.fill) {
            std::memset(into, *set.fill, count);
            n = count;
        } else if (set.ondisk) {
            n = stdlistfileops.read(file, into, count);
        } else {
            n = std::min(count, content.size() - std::min(content.size(), position));
            std::memcpy(into, content.data() + position, n);
        }
        position += n;
        delivered += n;
        return n;
    }
    static void close(listhandle file) {
        --openfiles;
        if (set.ondisk) stdlistfileops.close(file);
    }
};

}  // namespace headline::test

#endif
