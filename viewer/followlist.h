// Following the shown list on disk. A timer in the window asks due() every
// tick; it looks at the list's status by its path (GetFileAttributesExA, a
// few microseconds under Wine) and at a change handle on the list's folder
// for names (a wait of no time, some 40 microseconds there), and says when
// the list has changed and then stayed quiet long enough to convert again.
// Only when the folder's names change does it open the list to learn the
// file it is (some 700 microseconds there): a rename over the list can keep
// its length and its times.
#ifndef HEADLINE_VIEWER_FOLLOWLIST_H
#define HEADLINE_VIEWER_FOLLOWLIST_H

#include <windows.h>

#include <cstdint>
#include <string>

#include "listfileops.h"

namespace headlineview {

// A timer tick, and how long a changed list must stay unchanged before it
// is converted again, in milliseconds.
inline constexpr UINT followtick = 100;
inline constexpr DWORD followquiet = 300;

// What the system tells of a list by its path, without opening it: in the
// terms the plug-in and the check compare a list's status in, so that the
// three can be held against one another.
struct liststamp {
    enum class type { missing, folder, file };
    type kind = type::missing;
    headline::liststatus status;  // of a file
    friend bool operator==(const liststamp&, const liststamp&) = default;
};

liststamp stamplist(const std::string& path);

// The file a path names, as its volume and index.
struct listidentity {
    bool known = false;
    DWORD volume = 0;
    std::uint64_t index = 0;
    friend bool operator==(const listidentity&, const listidentity&) = default;
};

listidentity identifylist(const std::string& path);

// The folder of `path`, found a character at a time in the ANSI code page;
// "." for a bare name.
std::string folderof(const std::string& path);

class listwatch {
public:
    listwatch() = default;
    ~listwatch() { stop(); }
    listwatch(const listwatch&) = delete;
    listwatch& operator=(const listwatch&) = delete;

    // The list at `path` was converted and is shown, at `stamp`; `steady`
    // when it did not change while it was read, else it is converted again
    // once it is quiet.
    void follow(const std::string& path, const liststamp& stamp, bool steady);
    // A conversion of the followed list was tried at `stamp` and failed: it
    // is tried again only when the list changes again.
    void tried(const liststamp& stamp);
    void stop();

    const std::string& path() const { return path_; }
    // Whether the followed list changed since it was last converted and has
    // been quiet for followquiet since; `now` from GetTickCount.
    bool due(DWORD now);

private:
    void watchfolder();

    std::string path_;
    std::string folder_;
    HANDLE names_ = INVALID_HANDLE_VALUE;  // the folder's change handle
    listidentity identity_;
    liststamp tried_;  // at the last conversion
    bool settled_ = true;  // false: convert again, whatever the stamp
    bool renamed_ = false;
    liststamp seen_;  // at the last tick
    DWORD changed_ = 0;  // when seen_ last changed
};

}  // namespace headlineview

#endif
