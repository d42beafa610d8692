// Test programs that drive the built plug-in as a host does. The plug-in's
// path is the program's first argument; main loads it before the tests run.
#ifndef HEADLINE_TESTS_PLUGINMAIN_H
#define HEADLINE_TESTS_PLUGINMAIN_H

#include <cstddef>
#include <string>

#include "pluginhost.h"

namespace headline::test {

extern std::string pluginpath;
extern const headlinehost::pluginexports* plugin;

// A new block holding `bytes` and then 0x7f, so that no zero byte follows
// the given bytes.
HGLOBAL newblock(const std::string& bytes);

// The first `count` bytes of a block.
std::string blockbytes(HGLOBAL block, std::size_t count);

}  // namespace headline::test

#endif
