// The running program's own folder, where the programs find the plug-in
// (pluginbesideprogram, pluginhost.h): the program's path as the system
// tells it, and where the name in a path starts, found a character at a
// time in the system's ANSI code page. Part of the sample host, with
// pluginhost.h; it needs nothing but winapi.h and the C++ library.
#ifndef HEADLINE_PLUGINHOST_PROGRAMFOLDER_H
#define HEADLINE_PLUGINHOST_PROGRAMFOLDER_H

#include <cstddef>
#include <string>

namespace headlinehost {

// Where the name in `path` starts: after its last \ or /, found a character
// at a time in the system's ANSI code page, so that a double-byte
// character's trail byte (0x5C ends ソ and 表 in code page 932) is never
// taken for a separator. No double-byte code page has a trail byte below
// 0x40, so a lead byte before a / or a zero byte is a character alone.
std::size_t namestart(const std::string& path);

// The path of the running program; empty when the system does not tell.
std::string programpath();

}  // namespace headlinehost

#endif
