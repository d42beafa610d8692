// The host's side of headline.dll, as docs/hosts.md tells a host to work
// it: the DLL loaded by path, its four exports looked up by their plain
// names, the interface version asked first, then execute on a path block.
// A block the plug-in returns is read no further than it goes, whatever
// length the plug-in gives with it. headline.exe and headlineview.exe both
// host the plug-in through these two files, which need nothing but
// headline.h (with the winapi.h it includes) and the C++ library: a host's
// author may copy them. Elsewhere than on Windows the same code runs over
// the stand-in for the Windows calls, the library loaded with dlopen.
#ifndef HEADLINE_PLUGINHOST_PLUGINHOST_H
#define HEADLINE_PLUGINHOST_PLUGINHOST_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "headline.h"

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

// What execute made of a list.
enum class conversion {
    converted,  // the text is the caller's
    failed,     // the plug-in failed the list, as its interface allows
    broken,     // the plug-in broke its interface; the error tells how
};

class pluginhost {
public:
    pluginhost() = default;
    ~pluginhost() { close(); }
    pluginhost(const pluginhost&) = delete;
    pluginhost& operator=(const pluginhost&) = delete;

    // Loads the library at `path` and looks up the four exports, calling
    // none of them; false, with `error` in words, when it cannot (nothing
    // then stays loaded).
    bool open(const std::string& path, std::string& error);
    // open, then the interface version asked and anything but
    // HEADLINE_INTERFACE_VERSION refused, then load with a block naming
    // `host`: the plug-in ready to convert.
    bool start(const std::string& path, const std::string& host, std::string& error);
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
    bool askversion(std::string& version, std::string& error) const;

    // Converts the list at `listpath` (in the ANSI code page). On a
    // converted list `text` is set; else `error` says why.
    conversion convert(const std::string& listpath, textblock& text, std::string& error) const;

private:
    void* module_ = nullptr;
    bool loaded_ = false;
    std::string path_;
    std::string version_;
    pluginexports exports_;
};

// A new block holding `text` without a zero byte, as execute takes a path;
// null when it cannot be allocated.
HGLOBAL newblock(const std::string& text);

// Whether a fixed block of `bytes` can be had now; it is freed at once. Of
// a list that the plug-in failed, which it does silently, this tells
// whether its block was too large for the process's memory.
bool canallocateblock(std::uint64_t bytes);

#ifdef _WIN32
// The system's words for the error `code`, as Windows shows them, in the
// user's language, without the line end and full stop that end them, and
// with `insert` in the place of each %1 (the loader's texts name the file
// so).
std::string systemerrortext(DWORD code, const std::string& insert = std::string());
#endif

// The bytes of text a returned block holds: `length` when it is not
// negative and the block holds that many bytes and then a zero byte, else
// false, with `error` saying what is wrong ("a length of 20 for a block of
// 8 bytes", "no zero byte after its 6 bytes").
bool textlength(HGLOBAL block, headlineint length, std::size_t& text, std::string& error);

// How many bytes of a plug-in's text escapetext shows.
inline constexpr std::size_t escapedmost = 40;

// A text from the plug-in, such as its version, as a message may quote it:
// printable ASCII as it is, every other byte (controls, the zero byte, a
// backslash, anything above 0x7E) as \xNN, and no more than its first
// escapedmost bytes, "..." standing for the rest. The interface version
// is ASCII, so nothing of a right one changes.
std::string escapetext(std::string_view text);

// Where the name in `path` starts: after its last \ or /, found a character
// at a time in the system's ANSI code page, so that a double-byte
// character's trail byte (0x5C ends ソ and 表 in code page 932) is never
// taken for a separator. No double-byte code page has a trail byte below
// 0x40, so a lead byte before a / or a zero byte is a character alone.
std::size_t namestart(const std::string& path);

// The path of the running program; empty when the system does not tell.
std::string programpath();

// pluginfilename in the running program's folder.
std::string pluginbesideprogram();

}  // namespace headlinehost

#endif
