// The list file as the plug-in reads it: the conversion's own calls
// (listfileops.h), on Windows the C runtime's stdio, whose status of an open
// file there keeps the last write to the second only. A list rewritten
// within that second would pass for unchanged, so there the status comes
// from the file's handle, in ticks of 100 ns. Elsewhere the C runtime
// tells nanoseconds already.
#ifndef HEADLINE_PLUGIN_HANDLESTATUS_H
#define HEADLINE_PLUGIN_HANDLESTATUS_H

#include <cstdint>
#include <cstdio>

#include "listfileops.h"
#include "winapi.h"

#ifdef _WIN32
#include <io.h>
#endif

namespace headline {

#ifdef _WIN32
inline std::uint64_t ticksof(const FILETIME& time) {
    return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

// The status of the open file, from its handle alone, by the three calls
// that tell just what is compared, a microsecond or two each under Wine:
// GetFileInformationByHandle, which tells it all at once, takes some 400
// there. A disk file is a regular one: the C runtime opens no folder, and
// pipes and devices are of other types. The creation time stands for the
// change time, which these calls do not tell.
inline bool statusbyhandle(listhandle file, liststatus& status) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) return false;
    LARGE_INTEGER length;
    FILETIME created, written;
    if (!GetFileSizeEx(handle, &length) || length.QuadPart < 0 || !GetFileTime(handle, &created, nullptr, &written))
        return false;
    status.length = static_cast<std::uint64_t>(length.QuadPart);
    status.written = ticksof(written);
    status.changed = ticksof(created);
    return true;
}

inline constexpr listfileops pluginlistfiles = {openlistfile, statusbyhandle, readlistfile, closelistfile};
#else
inline const listfileops& pluginlistfiles = stdlistfileops;
#endif

}  // namespace headline

#endif
