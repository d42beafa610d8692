// The scans' choice as the plug-in, the command, the viewer and the
// benchmark make it. This file holds nothing else, and is not in the
// conversion's library: those programs link it, and a test program links
// its own choosescan in its place (scanchoice.h, conversion/CMakeLists.txt).
#include "scanchoice.h"

namespace headline {

scankind choosescan() { return detectscan(); }

}  // namespace headline
