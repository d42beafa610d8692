#include "lookuplist.h"

#include <cerrno>
#include <cstring>
#include <limits>

#ifdef _WIN32
#include "hostmessages.h"
#include "pluginhost.h"  // and through it winapi.h, the Windows calls
#else
#include "filestatus.h"
#endif

namespace headline {
namespace {

// What the path names, as the system tells it.
struct pathstatus {
    enum class type { missing, unknown, folder, regular, other };
    type kind = type::unknown;
    std::uint64_t length = 0;  // of a regular file
    std::string systemtext;    // why it is unknown
};

#ifdef _WIN32
std::string systemtext(DWORD code) { return describesystemerror(headlinehost::systemerrortext(code), code); }

bool isnotfound(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

// A handle that asks for no access opens a list that another process holds
// with no sharing, and a folder (backup semantics); its type tells a disk
// file from a device or a pipe. Where it cannot be had, the file's entry
// in its folder may still tell; where that fails too, a name that the
// system still gives attributes to is a device with none of a file's
// (CON, CONIN$ with no console).
pathstatus lookuppath(const std::string& path) {
    pathstatus status;
    HANDLE file = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION info;
        if (GetFileType(file) != FILE_TYPE_DISK) {
            status.kind = pathstatus::type::other;
        } else if (!GetFileInformationByHandle(file, &info)) {
            status.systemtext = systemtext(GetLastError());
        } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            status.kind = pathstatus::type::folder;
        } else {
            status.kind = pathstatus::type::regular;
            status.length = std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
        }
        CloseHandle(file);
        return status;
    }
    const DWORD openerror = GetLastError();
    WIN32_FILE_ATTRIBUTE_DATA entry;
    if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &entry)) {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            status.kind = pathstatus::type::folder;
        } else {
            status.kind = pathstatus::type::regular;
            status.length = std::uint64_t{entry.nFileSizeHigh} << 32 | entry.nFileSizeLow;
        }
    } else if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        status.kind = pathstatus::type::other;
    } else if (isnotfound(openerror) || isnotfound(GetLastError())) {
        status.kind = pathstatus::type::missing;
    } else {
        status.systemtext = systemtext(openerror);
    }
    return status;
}

// Opens through the table, as the read does. The C runtime's open leaves
// the system's error behind; a table's open that fails without one (a
// test's) leaves errno alone.
listhandle openwithreason(const std::string& path, const listfileops& ops, std::string& reason) {
    SetLastError(ERROR_SUCCESS);
    errno = 0;
    const listhandle file = ops.open(path.c_str());
    if (file == nolistfile) {
        const DWORD code = GetLastError();
        reason = code != ERROR_SUCCESS ? systemtext(code) : std::strerror(errno);
    }
    return file;
}
#else
pathstatus lookuppath(const std::string& path) {
    pathstatus status;
    filestatus seen;
    errno = 0;
    if (!statusofpath(path.c_str(), seen)) {
        if (errno == ENOENT || errno == ENOTDIR)
            status.kind = pathstatus::type::missing;
        else
            status.systemtext = std::strerror(errno);
        return status;
    }
    status.kind = seen.kind == filestatus::type::folder    ? pathstatus::type::folder
                  : seen.kind == filestatus::type::regular ? pathstatus::type::regular
                                                           : pathstatus::type::other;
    status.length = seen.length;
    return status;
}

listhandle openwithreason(const std::string& path, const listfileops& ops, std::string& reason) {
    errno = 0;
    const listhandle file = ops.open(path.c_str());
    if (file == nolistfile) reason = std::strerror(errno);
    return file;
}
#endif

}  // namespace

listreason lookuplist(const std::string& path, memoryprobe canhold, const listfileops& ops) {
    const pathstatus status = lookuppath(path);
    switch (status.kind) {
    case pathstatus::type::missing: return {unreadable::missing, {}};
    case pathstatus::type::unknown: return {unreadable::nolookup, status.systemtext};
    case pathstatus::type::folder: return {unreadable::folder, {}};
    case pathstatus::type::other: return {unreadable::notregular, {}};
    case pathstatus::type::regular: break;
    }
    if (status.length > std::numeric_limits<std::size_t>::max() - 2) return {unreadable::toolarge, {}};
    std::string reason;
    const listhandle file = openwithreason(path, ops, reason);
    if (file == nolistfile) return {unreadable::noopen, reason};
    ops.close(file);
    if (canhold != nullptr && !canhold(status.length + 2)) return {unreadable::toolarge, {}};
    return {unreadable::notreadwhole, {}};
}

std::string describereason(const listreason& reason) {
    return describeunreadable(reason.why, reason.systemtext.c_str());
}

std::string whyunreadable(const std::string& path, memoryprobe canhold, const listfileops& ops) {
    return describereason(lookuplist(path, canhold, ops));
}

}  // namespace headline
