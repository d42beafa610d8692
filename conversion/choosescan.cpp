// The scans' choice as the plug-in and the command make it. This file holds
// nothing else: a test program that defines choosescan itself links it in
// place of this one (scanchoice.h).
#include "scanchoice.h"

namespace headline {

scankind choosescan() { return detectscan(); }

}  // namespace headline
