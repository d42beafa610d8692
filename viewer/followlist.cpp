/*
 * Decides when a list on disk should be converted again, by polling and never blocking. follow()
 * records the stamp of a finished reading and opens a change handle on the list's folder; due()
 * then compares fresh stamps, and the file's identity after a name change, with what was recorded.
 * tried() marks a failed attempt as handled, and stop() ends the watch. State is unguarded, so
 * calls must come from one thread.
 */
#include "followlist.h"

#include "programfolder.h"

namespace headlineview {
namespace {

std::uint64_t ticksof(const FILETIME& time) { return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime; }

}  // namespace

liststamp stamplist(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    liststamp stamp;
    // A failed query leaves kind at missing, so a list that vanishes differs from its earlier
    // stamp and counts as a change.
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return stamp;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        stamp.kind = liststamp::type::folder;
        return stamp;
    }
    stamp.kind = liststamp::type::file;
    // The plug-in's status of an open list: its creation time stands for
    // the change time (plugin/handlestatus.h).
    stamp.status.length = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    stamp.status.written = ticksof(data.ftLastWriteTime);
    stamp.status.changed = ticksof(data.ftCreationTime);
    return stamp;
}

listidentity identifylist(const std::string& path) {
    listidentity identity;
    // Zero access with full sharing reads the identity without barring others from writing,
    // renaming or deleting the list.
    HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return identity;
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileInformationByHandle(file, &information)) {
        identity.known = true;
        identity.volume = information.dwVolumeSerialNumber;
        identity.index = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
    }
    CloseHandle(file);
    return identity;
}

std::string folderof(const std::string& path) {
    const std::size_t name = headlinehost::namestart(path);
    if (name == 0) return ".";
    // The separator goes, but not a root's ("C:\", "\").
    if (name == 1 || path[name - 2] == ':') return path.substr(0, name);
    // For "C:\lists\a.txt" the name starts at 9, so the first 8 characters, "C:\lists", remain.
    return path.substr(0, name - 1);
}

void listwatch::follow(const std::string& path, const liststamp& stamp, bool steady) {
    if (path != path_) {
        stop();
        path_ = path;
        watchfolder();
    }
    identity_ = identifylist(path_);
    // The caller's stamp, not a fresh one, so a change made since that reading still shows at the
    // next due().
    tried_ = stamp;
    seen_ = stamp;
    settled_ = steady;
    renamed_ = false;
    changed_ = GetTickCount();
}

void listwatch::tried(const liststamp& stamp) {
    tried_ = stamp;
    settled_ = true;
    renamed_ = false;
}

void listwatch::stop() {
    if (names_ != INVALID_HANDLE_VALUE) FindCloseChangeNotification(names_);
    names_ = INVALID_HANDLE_VALUE;
    path_.clear();
}

// Names only: a list written in place changes its status, which each tick
// looks at anyway; a rename over it may not.
void listwatch::watchfolder() {
    folder_ = folderof(path_);
    names_ = FindFirstChangeNotificationA(folder_.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
}

bool listwatch::due(DWORD now) {
    if (path_.empty()) return false;
    if (names_ != INVALID_HANDLE_VALUE && WaitForSingleObject(names_, 0) == WAIT_OBJECT_0) {
        // Rearmed before the identity is read: a rename during that read signals again for the
        // next tick.
        if (!FindNextChangeNotification(names_)) {
            FindCloseChangeNotification(names_);
            names_ = INVALID_HANDLE_VALUE;
        }
        const listidentity identity = identifylist(path_);
        if (identity != identity_) {
            identity_ = identity;
            renamed_ = true;
            changed_ = now;
        }
    }
    const liststamp stamp = stamplist(path_);
    if (stamp != seen_) {
        seen_ = stamp;
        changed_ = now;
    }
    // A settled list put back to its tried stamp needs no conversion, unless another file took its
    // name.
    if (settled_ && !renamed_ && stamp == tried_) return false;
    // Unsigned subtraction survives the tick count's wrap: from 0xFFFFFF00 to 0x64 is 356 ms,
    // which is due.
    return now - changed_ >= followquiet;
}

}  // namespace headlineview
