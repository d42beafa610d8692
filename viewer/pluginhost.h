// Hosting headline.dll as docs/hosts.md tells a host to: loaded by path,
// the four exports looked up by their plain names, the interface version
// asked first; then execute on a path block, and the text block it returns
// is the host's. The window's code never calls the exports itself. These
// two files need nothing but headline.h, <windows.h> and the C++ library:
// a host's author may copy them.
#ifndef HEADLINE_VIEWER_PLUGINHOST_H
#define HEADLINE_VIEWER_PLUGINHOST_H

#include <string>

#include "headline.h"

namespace headlineview {

// The interface version this host is written for.
inline constexpr char expectedversion[] = "HEADLINE/1.0";

class pluginhost {
public:
    pluginhost() = default;
    ~pluginhost() { close(); }
    pluginhost(const pluginhost&) = delete;
    pluginhost& operator=(const pluginhost&) = delete;

    // Loads the DLL at `path` and checks its version; false, with `error`
    // in words, when it cannot be used (nothing then stays loaded).
    bool open(const std::string& path, std::string& error);
    // unload, then FreeLibrary; nothing when no plug-in is loaded.
    void close();
    bool isopen() const { return module_ != nullptr; }
    const std::string& version() const { return version_; }

    // Converts the list at `listpath` (ANSI code page). On success the text
    // block, which is the caller's to GlobalFree, with `length` set to the
    // text's length; null on any failure.
    HGLOBAL convert(const std::string& listpath, headlineint& length);

private:
    using getversionfunc = HGLOBAL(__cdecl*)(headlineint*);
    using loadfunc = headlineint(__cdecl*)(HGLOBAL);
    using unloadfunc = headlineint(__cdecl*)(void);
    using executefunc = HGLOBAL(__cdecl*)(HGLOBAL, headlineint*);

    HMODULE module_ = nullptr;
    getversionfunc getversion_ = nullptr;
    loadfunc load_ = nullptr;
    unloadfunc unload_ = nullptr;
    executefunc execute_ = nullptr;
    std::string version_;
};

// headline.dll in the folder of this program.
std::string pluginbesideprogram();

}  // namespace headlineview

#endif
