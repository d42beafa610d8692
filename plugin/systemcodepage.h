// The system's ANSI code page and its lead byte set, read the one way for
// the plug-in, which fixes its set once when loaded, and for hosts that
// need the same set (the headline command's check).
#ifndef HEADLINE_PLUGIN_SYSTEMCODEPAGE_H
#define HEADLINE_PLUGIN_SYSTEMCODEPAGE_H

#include "leadbytes.h"
#include "winapi.h"

namespace headline {

inline unsigned readsystemcodepage() { return GetACP(); }

// Empty where the system cannot describe its code page.
inline leadbyteset readsystemleadbytes() {
    CPINFO info;
    if (GetCPInfo(GetACP(), &info) == FALSE) return leadbyteset();
    return leadbyteset::fromranges(info.LeadByte, sizeof info.LeadByte);
}

}  // namespace headline

#endif
