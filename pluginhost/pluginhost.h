// The host's side of headline.dll, as docs/hosts.md tells a host to work
// it: the DLL loaded by path, its four exports looked up by their plain
// names, the interface version asked first, then execute on a path block.
// A block the plug-in returns is read no further than it goes, whatever
// length the plug-in gives with it. headline.exe and headlineview.exe both
// host the plug-in through these two files and programfolder's two, which
// need nothing but headline.h (with the winapi.h it includes) and the C++
// library: a host's author may copy them. Elsewhere than on Windows the
// same code runs over the stand-in for the Windows calls, the library
// loaded with dlopen.
#ifndef HEADLINE_PLUGINHOST_PLUGINHOST_H
#define HEADLINE_PLUGINHOST_PLUGINHOST_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "headline.h"
#include "programfolder.h"  // namestart and programpath, once declared here

namespace headlinehost {

// The plug-in's file, as a host finds it beside itself.
#ifdef _WIN32
inline constexpr char pluginfilename[] = "headline.dll";
#else
inline constexpr char pluginfilename[] = "headline.so";
#endif

// The four exports, as the loader finds them.
struct pluginexports {
    HGLOBAL(__cdecl* getversion)(headlineint* length) = nullptr;
    headlineint(__cdecl* load)(HGLOBAL block) = nullptr;
    headlineint(__cdecl* unload)(void) = nullptr;
    HGLOBAL(__cdecl* execute)(HGLOBAL path, headlineint* length) = nullptr;
};

// A text block that execute returned: the caller's, to GlobalFree. The
// block holds `length` bytes of text and then at least one byte more.
struct textblock {
    HGLOBAL block = nullptr;
    std::size_t length = 0;
};

// What went wrong, told as data: the host puts it into its own words, in
// its user's language. The members that each fault fills are named.
enum class hostfault {
    none,
    cannotload,     // `path`; `text` the system's reason (`code` its number on Windows)
    noexport,       // `path`; `text` the export that is missing
    wrongversion,   // `path`; `text` the version it serves, escaped (escapetext)
    notloaded,      // no plug-in is loaded
    noversion,      // `path`: getversion returned no block
    badversion,     // `path`; `block`: what is wrong with getversion's block
    emptyversion,   // `path`: a version of no bytes
    lockedversion,  // `path`: getversion's block cannot be locked
    nomemory,       // no block for the list's path
    pluginfailed,   // the plug-in failed the list, as its interface allows
    pathback,       // `path`: the path block back from execute, its length changed from `was` to `length`
    noblock,        // `path`: execute returned no block
    badtext,        // `path`; `block`: what is wrong with execute's block
};

// What is wrong with a block the plug-in returned.
enum class blockfault {
    none,
    lengthpastblock,  // `length` is negative, or no less than the block's `blocksize` bytes
    locked,           // it cannot be locked
    nozerobyte,       // no zero byte after its `length` bytes
};

struct hosterror {
    hostfault fault = hostfault::none;
    std::string path;  // the plug-in's
    std::string text;
    unsigned long code = 0;
    blockfault block = blockfault::none;
    std::int64_t was = 0;
    std::int64_t length = 0;
    std::uint64_t blocksize = 0;
};

// What execute made of a list.
enum class convertoutcome {
    converted,  // the text is the caller's
    failed,     // the plug-in failed the list, as its interface allows
    broken,     // the plug-in broke its interface; the error tells how
};
// Its old name, which hosts written against an earlier pluginhost.h use.
using conversion = convertoutcome;

class pluginhost {
public:
    pluginhost() = default;
    ~pluginhost() { close(); }
    pluginhost(const pluginhost&) = delete;
    pluginhost& operator=(const pluginhost&) = delete;

    // Loads the library at `path` and looks up the four exports, calling
    // none of them; false, with `error` set, when it cannot (nothing then
    // stays loaded).
    bool open(const std::string& path, hosterror& error);
    // open, then the interface version asked and anything but
    // HEADLINE_INTERFACE_VERSION refused, then load with a block naming
    // `host`: the plug-in ready to convert.
    bool start(const std::string& path, const std::string& host, hosterror& error);
    // unload where start called load, then the library freed; nothing when
    // none is loaded.
    void close();

    bool isopen() const { return module_ != nullptr; }
    const std::string& path() const { return path_; }
    // The version start found; empty before.
    const std::string& version() const { return version_; }
    // The exports themselves, for a caller that drives them directly.
    const pluginexports& exports() const { return exports_; }

    // getversion's text, read no further than its block goes; false, with
    // `error`, when it returns no block or a length its block cannot hold.
    bool askversion(std::string& version, hosterror& error) const;

    // Converts the list at `listpath` (in the ANSI code page). On a
    // converted list `text` is set; else `error` says why.
    convertoutcome convert(const std::string& listpath, textblock& text, hosterror& error) const;

private:
    void* module_ = nullptr;
    bool loaded_ = false;
    std::string path_;
    std::string version_;
    pluginexports exports_;
};

// A new block holding `text` without a zero byte, as execute takes a path;
// null when it cannot be allocated.
HGLOBAL newpathblock(const std::string& text);
// Its old name.
inline HGLOBAL newblock(const std::string& text) { return newpathblock(text); }

// Whether a fixed block of `bytes` can be had now; it is freed at once. Of
// a list that the plug-in failed, which it does silently, this tells
// whether its block was too large for the process's memory.
bool probeblock(std::uint64_t bytes);
// Its old name.
inline bool canallocateblock(std::uint64_t bytes) { return probeblock(bytes); }

#ifdef _WIN32
// The system's words for the error `code`, as Windows shows them, in the
// user's language, without the line end and full stop that end them, and
// with `insert` in the place of each %1 (the loader's texts name the file
// so); empty where the system has none.
std::string systemerrortext(DWORD code, const std::string& insert = std::string());
#endif

// The bytes of text a returned block holds: `length` when it is not
// negative and the block holds that many bytes and then a zero byte, else
// false, with `error`'s block, length and blocksize saying what is wrong
// (a length of 20 for a block of 8 bytes; no zero byte after its 6 bytes).
bool textlength(HGLOBAL block, headlineint length, std::size_t& text, hosterror& error);

// How many bytes of a plug-in's text escapetext shows.
inline constexpr std::size_t escapedmost = 40;

// A text from the plug-in, such as its version, as a message may quote it:
// printable ASCII as it is, every other byte (controls, the zero byte, a
// backslash, anything above 0x7E) as \xNN, and no more than its first
// escapedmost bytes, "..." standing for the rest. The interface version
// is ASCII, so nothing of a right one changes.
std::string escapetext(std::string_view text);

// pluginfilename in the running program's folder.
std::string pluginbesideprogram();

}  // namespace headlinehost

#endif
