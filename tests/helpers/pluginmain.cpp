/*
 * Loads the plug-in named on the command line and runs the tests against it, leaving its path and
 * exports in two globals for them. Two helpers copy bytes into and out of global memory blocks.
 */
#include "pluginmain.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "hostmessages.h"

namespace headline::test {

std::string pluginpath;
const headlinehost::pluginexports* plugin = nullptr;

HGLOBAL newblock(const std::string& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, bytes.size() + 1);
    auto* into = static_cast<char*>(GlobalLock(block));
    std::memcpy(into, bytes.data(), bytes.size());
    into[bytes.size()] = '\x7f';
    GlobalUnlock(block);
    return block;
}

std::string blockbytes(HGLOBAL block, std::size_t count) {
    const auto* from = static_cast<const char*>(GlobalLock(block));
    // The count is not checked against the block's size, so the caller must stay within it.
    std::string bytes(from, count);
    GlobalUnlock(block);
    return bytes;
}

}  // namespace headline::test

int main(int argc, char** argv) {
    // Takes Google Test's own flags out of argv, so argv[1] is the plug-in's path even when flags
    // precede it.
    testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PLUGIN\n", argv[0]);
        return 2;
    }
    headline::test::pluginpath = argv[1];
    headlinehost::hosterror error;
    headlinehost::pluginhost library;
    if (!library.open(headline::test::pluginpath, error)) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], headline::describehosterror(error).c_str());
        return 2;
    }
    headline::test::plugin = &library.exports();
    return RUN_ALL_TESTS();
}
