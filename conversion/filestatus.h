// What the C runtime says of a file, on Windows and elsewhere alike: whether
// it is a regular file, a folder or something else, a regular file's length
// and its last write and change times. readlist and convertlist ask it of
// the open file (listfileops.cpp); off Windows, the check asks it of a
// path, to tell why a list could not be read (check/lookuplist.cpp, which
// on Windows asks the system itself). The C runtime's calls only: the
// Windows interface stays with the plug-in and the check. Ground floor:
// standard and system headers alone.
#ifndef HEADLINE_CONVERSION_FILESTATUS_H
#define HEADLINE_CONVERSION_FILESTATUS_H

#include <cstdint>

#include <sys/stat.h>

namespace headline {

struct filestatus {
    enum class type { regular, folder, other };
    type kind = type::other;
    std::uint64_t length = 0;   // of a regular file
    std::uint64_t written = 0;  // last write: nanoseconds where POSIX tells them, else seconds
    std::uint64_t changed = 0;  // last change of content or status (on Windows, creation)
};

namespace detail {
#ifdef _WIN32
using statbuffer = struct _stati64;
inline bool isregular(const statbuffer& st) { return (st.st_mode & _S_IFMT) == _S_IFREG; }
inline bool isfolder(const statbuffer& st) { return (st.st_mode & _S_IFMT) == _S_IFDIR; }
inline std::uint64_t writetime(const statbuffer& st) { return static_cast<std::uint64_t>(st.st_mtime); }
inline std::uint64_t changetime(const statbuffer& st) { return static_cast<std::uint64_t>(st.st_ctime); }
#else
using statbuffer = struct stat;
inline bool isregular(const statbuffer& st) { return S_ISREG(st.st_mode); }
inline bool isfolder(const statbuffer& st) { return S_ISDIR(st.st_mode); }
inline std::uint64_t nanoseconds(const timespec& t) {
    return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u + static_cast<std::uint64_t>(t.tv_nsec);
}
inline std::uint64_t writetime(const statbuffer& st) { return nanoseconds(st.st_mtim); }
inline std::uint64_t changetime(const statbuffer& st) { return nanoseconds(st.st_ctim); }
#endif

inline filestatus describe(const statbuffer& st) {
    filestatus status;
    if (isregular(st) && st.st_size >= 0) {
        status.kind = filestatus::type::regular;
        status.length = static_cast<std::uint64_t>(st.st_size);
    } else if (isfolder(st)) {
        status.kind = filestatus::type::folder;
    }
    status.written = writetime(st);
    status.changed = changetime(st);
    return status;
}

// The C runtime's status call for an open descriptor or for a path.
#ifdef _WIN32
inline int statof(int descriptor, statbuffer& st) { return _fstati64(descriptor, &st); }
inline int statof(const char* path, statbuffer& st) { return _stati64(path, &st); }
#else
inline int statof(int descriptor, statbuffer& st) { return fstat(descriptor, &st); }
inline int statof(const char* path, statbuffer& st) { return stat(path, &st); }
#endif

template <typename file>
inline bool statusof(file f, filestatus& status) {
    statbuffer st;
    if (statof(f, st) != 0) return false;
    status = describe(st);
    return true;
}
}  // namespace detail

// Of an open file, by the C runtime's descriptor; false when the system
// cannot say.
inline bool statusofopenfile(int descriptor, filestatus& status) { return detail::statusof(descriptor, status); }

// Of the file at `path`; false, with errno set, when it cannot be looked up.
inline bool statusofpath(const char* path, filestatus& status) { return detail::statusof(path, status); }

}  // namespace headline

#endif
