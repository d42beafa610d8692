#include "programfolder.h"

#include "winapi.h"

#ifndef _WIN32
#include <unistd.h>

#include <climits>
#endif

namespace headlinehost {

std::size_t namestart(const std::string& path) {
    bool lead[256] = {};
    CPINFO info;
    if (GetCPInfo(GetACP(), &info)) {
        // Pairs of inclusive ranges, ended by a zero.
        for (std::size_t i = 0; i + 1 < sizeof info.LeadByte && info.LeadByte[i] != 0; i += 2)
            for (unsigned byte = info.LeadByte[i]; byte <= info.LeadByte[i + 1]; ++byte) lead[byte] = true;
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto byte = static_cast<unsigned char>(path[i]);
        if (byte == '\\' || byte == '/') {
            start = i + 1;
        } else if (lead[byte] && i + 1 < path.size() && static_cast<unsigned char>(path[i + 1]) >= 0x40) {
            ++i;  // its trail byte
        }
    }
    return start;
}

std::string programpath() {
#ifdef _WIN32
    char path[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
#else
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
#endif
    return n > 0 && static_cast<std::size_t>(n) < sizeof path ? std::string(path, static_cast<std::size_t>(n))
                                                               : std::string();
}

}  // namespace headlinehost
