// The list file as the plug-in reads it: the C runtime's stdio, whose
// status of an open file on Windows keeps the last write to the second
// only. A list rewritten within that second would pass for unchanged, so
// there the status comes from the file's handle, in ticks of 100 ns.
// Elsewhere the C runtime tells nanoseconds already.
#ifndef HEADLINE_PLUGIN_LISTFILES_H
#define HEADLINE_PLUGIN_LISTFILES_H

#include <cstdint>
#include <cstdio>

#include "listfile.h"
#include "winapi.h"

#ifdef _WIN32
#include <io.h>
#endif

namespace headline {

#ifdef _WIN32
inline std::uint64_t ticksof(const FILETIME& time) {
    return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

// The C runtime's status says whether the file is a regular one; its
// handle's says when it was last written. Both of the open file.
inline bool statusbyhandle(std::FILE* file, liststatus& status) {
    if (!stdlistfileops.status(file, status)) return false;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    BY_HANDLE_FILE_INFORMATION info;
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) return false;
    status.length = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    status.written = ticksof(info.ftLastWriteTime);
    return true;
}

inline const listfileops pluginlistfiles = {stdlistfileops.open, statusbyhandle, stdlistfileops.read,
                                            stdlistfileops.close};
#else
inline const listfileops& pluginlistfiles = stdlistfileops;
#endif

}  // namespace headline

#endif
