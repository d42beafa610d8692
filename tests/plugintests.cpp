// The plug-in driven as a host drives it: loaded by path, exports found by
// name. The path of the plug-in is the program's first argument.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fixture.h"
#include "pluginmain.h"
#ifndef _WIN32
#include <dlfcn.h>

#include "standinhooks.h"
#endif

namespace headline {
namespace {

using test::blockbytes;
using test::headlineline;
using test::listfixture;
using test::newblock;
using test::plugin;
using test::pluginpath;

// Windows keeps no count of live blocks: there the block counts are left
// out, and the native run, through the stand-in, checks ownership.
#ifdef _WIN32
constexpr bool blockscounted = false;
long liveblocks() { return 0; }
#else
constexpr bool blockscounted = true;
long liveblocks() { return standinliveblocks(); }
#endif

// What one execute call gave: the block, whether it is the passed one, the
// length after the call and the text.
struct outcome {
    bool returnedpath = false;
    headlineint length = 0;
    std::string text;
};

using executecall = HGLOBAL (*)(HGLOBAL path, headlineint* length);

HGLOBAL callexecute(HGLOBAL path, headlineint* length) { return plugin->execute(path, length); }

// A block of exactly `bytes`, with no byte after them.
HGLOBAL exactblock(const std::string& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

// Calls execute with `pathbytes` in a block (followed by a byte 7F, or
// `filled` by them alone) and `length` beside it, through `call`, checks
// ownership (exactly one block is the host's afterwards) and frees it.
outcome runexecute(const std::string& pathbytes, headlineint length, executecall call = callexecute,
                   bool filled = false) {
    const long before = liveblocks();
    HGLOBAL path = filled ? exactblock(pathbytes) : newblock(pathbytes);
    if (filled) {
        EXPECT_EQ(GlobalSize(path), pathbytes.size()) << "the path fills its block";
    }
    outcome result;
    result.length = length;
    HGLOBAL returned = call(path, &result.length);
    EXPECT_NE(returned, nullptr);
    result.returnedpath = returned == path;
    if (result.returnedpath) {
        EXPECT_EQ(result.length, length) << "a failed call leaves the length";
        const std::string held = filled ? pathbytes : pathbytes + '\x7f';
        EXPECT_EQ(blockbytes(returned, held.size()), held) << "and the block unchanged";
    } else if (returned != nullptr) {
        EXPECT_GE(GlobalSize(returned), static_cast<SIZE_T>(result.length) + 1);
        result.text = blockbytes(returned, static_cast<std::size_t>(result.length) + 1);
        EXPECT_EQ(result.text.back(), '\0') << "the text is followed by a zero byte";
        result.text.pop_back();
    }
    if (blockscounted) {
        EXPECT_EQ(liveblocks(), before + 1);
    }
    GlobalFree(returned);
    if (blockscounted) {
        EXPECT_EQ(liveblocks(), before);
    }
    return result;
}

TEST(getversion, giveshinterfaceversion) {
    headlineint length = -1;
    HGLOBAL block = plugin->getversion(&length);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(length, 12);
    EXPECT_GE(GlobalSize(block), 13u);
    EXPECT_EQ(blockbytes(block, 13), std::string("HEADLINE/1.0", 13));
    GlobalFree(block);

    block = plugin->getversion(nullptr);  // no length to write: still the block
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(blockbytes(block, 13), std::string("HEADLINE/1.0", 13));
    GlobalFree(block);
}

TEST(loadunload, takeblockandreturnone) {
    EXPECT_EQ(plugin->unload(), 1);
    EXPECT_EQ(plugin->load(nullptr), 1);
    const long before = liveblocks();
    HGLOBAL block = newblock("host");
    EXPECT_EQ(plugin->load(block), 1);
    EXPECT_EQ(liveblocks(), before);
#ifndef _WIN32
    // Only the stand-in refuses a handle it did not give out; Windows may not.
    int notablock = 0;
    EXPECT_EQ(plugin->load(&notablock), 1);
#endif
    EXPECT_EQ(plugin->unload(), 1);
}

TEST(execute, convertstwolinelistfrom30bytepath) {
    // Two lines of a 5-byte first field, a 1-byte second and a 6-byte third.
    const listfixture file("first\tb\tthird!\nfifth\tb\tsixth!\n", "headline-fixture-of-30-bytes.1");
    ASSERT_EQ(file.path().size(), 30u);
    const outcome result = runexecute(file.path(), 30);
    EXPECT_FALSE(result.returnedpath);
    EXPECT_EQ(result.length, 46);
    EXPECT_EQ(result.text, headlineline("first", "third!") + headlineline("fifth", "sixth!"));
}

struct executecase {
    const char* name;
    std::string block;  // the path block's bytes
    headlineint length;
    bool converts;
    std::string text;
    bool filled = false;  // the block holds the bytes alone, no zero byte after them
};

std::ostream& operator<<(std::ostream& os, const executecase& c) { return os << c.name; }

class executetable : public testing::TestWithParam<executecase> {};

TEST_P(executetable, givesoneblockback) {
    const executecase& c = GetParam();
    const listfixture list("a\tb\tc\n", "list-a.txt");
    const listfixture empty("", "list-empty.txt");
    const outcome result = runexecute(c.block, c.length, callexecute, c.filled);
    EXPECT_EQ(result.returnedpath, !c.converts);
    if (c.converts) {
        EXPECT_EQ(result.text, c.text);
        EXPECT_EQ(result.length, static_cast<headlineint>(c.text.size()));
    }
}

// A device opens as a file does, but has no length to read a list by.
#ifdef _WIN32
const std::string devicepath = "NUL";
#else
const std::string devicepath = "/dev/null";
#endif

const executecase executecases[] = {
    {"converts", "list-a.txt", 10, true, headlineline("a", "c")},
    {"emptylist", "list-empty.txt", 14, true, ""},
    {"bytespastlength", "list-a.txtjunk", 10, true, headlineline("a", "c")},
    {"zerobyteinsidelength", std::string("list-a.txt\0junk", 15), 15, true, headlineline("a", "c")},
    {"missingfile", "no-such-list.txt", 16, false, ""},
    {"lengthzero", "list-a.txt", 0, false, ""},
    {"folder", ".", 1, false, ""},
    {"device", devicepath, static_cast<headlineint>(devicepath.size()), false, ""},
    {"negativelength", "list-a.txt", -1, false, ""},
    {"lengthpastblock", "list-a.txt", 4096, false, ""},
    // 16 bytes, which the system's block sizes need not round up.
    {"pathfillsblock", "./././list-a.txt", 16, true, headlineline("a", "c"), true},
};

INSTANTIATE_TEST_SUITE_P(paths, executetable, testing::ValuesIn(executecases), test::casename());

TEST(execute, nullargumentsaresafe) {
    headlineint length = 4;
    EXPECT_EQ(plugin->execute(nullptr, &length), nullptr);
    EXPECT_EQ(length, 4);
    HGLOBAL block = newblock("list");
    EXPECT_EQ(plugin->execute(block, nullptr), block);
    GlobalFree(block);
}

// The lead byte set is the system's, fixed when the plug-in was loaded (the
// stand-in reports 932). Each line is one byte value, TAB, a, TAB, b, TAB, c:
// a lead byte takes the TAB into its character, leaving the fields
// "X<TAB>a", "b", "c"; any other byte leaves "X", "a", "b", "c".
TEST(execute, tabafterleadbytefollowssystemcodepage) {
    const UINT codepage = GetACP();
    if (codepage != 932 && codepage != 1252) GTEST_SKIP() << "no expectation for code page " << codepage;
    // Around the edges of 932's lead byte ranges 0x81-0x9F and 0xE0-0xFC.
    const unsigned char firsts[] = {0x80, 0x81, 0x9F, 0xA0, 0xDF, 0xE0, 0xFC, 0xFD};
    std::string list;
    std::string expected;
    for (const unsigned char first : firsts) {
        const std::string x(1, static_cast<char>(first));
        list += x + "\x09" "a\x09" "b\x09" "c\n";
        const bool lead = codepage == 932 && ((first >= 0x81 && first <= 0x9F) || (first >= 0xE0 && first <= 0xFC));
        expected += lead ? headlineline(x + "\x09" "a", "c") : headlineline(x, "b");
    }
    const listfixture file(list, "list-codepage.txt");
    const outcome result = runexecute(file.path(), static_cast<headlineint>(file.path().size()));
    EXPECT_FALSE(result.returnedpath);
    EXPECT_EQ(result.text, expected) << "code page " << codepage;
}

// The path is bytes of the system code page, used as they are. Under 932 a
// trail byte may be 0x5C, the path separator's value: in "\x95\x5C.txt"
// (U+8868 ".txt") it is part of the character, not a folder's end.
TEST(execute, opensshiftjispath) {
#ifdef _WIN32
    if (GetACP() != 932) GTEST_SKIP() << "Shift_JIS file names need code page 932";
#endif
    for (const std::string name : {"\x8D\x58\x90\x56.txt" /* U+66F4 U+65B0 ".txt" */, "\x95\x5C.txt"}) {
        const listfixture file("a\tb\tc\n", name);
        const outcome result = runexecute(name, static_cast<headlineint>(name.size()));
        EXPECT_FALSE(result.returnedpath) << name;
        EXPECT_EQ(result.text, headlineline("a", "c")) << name;
    }
}

// scripts/testwindows names the code page that Wine must give each of its
// passes; a pass that ran under another one fails here.
TEST(system, codepageisthenamedone) {
    const char* named = std::getenv("HEADLINE_TEST_CODEPAGE");
    if (named == nullptr) GTEST_SKIP() << "HEADLINE_TEST_CODEPAGE is not set";
    EXPECT_EQ(std::to_string(GetACP()), named);
}

// A list of 9 MiB, which the plug-in reads in many pieces, formatting each
// piece's lines before it reads the next; and the text it gives.
struct longlist {
    std::string list;
    std::string text;
};

longlist makelonglist() {
    longlist made;
    for (int i = 0; made.list.size() < std::size_t{9} << 20; ++i) {
        const std::string number = std::to_string(i);
        // 93 FA 8B 4C: U+65E5 U+8A18 (nikki)
        made.list += "\x93\xfa\x8b\x4c" + number + "\thttp://example.jp/" + number + "/\t" + number + "\t2026/12/14\r\n";
        made.text += headlineline("\x93\xfa\x8b\x4c" + number, number);
    }
    return made;
}

TEST(execute, listofseveralpieces) {
    const longlist made = makelonglist();
    const listfixture file(made.list, "list-pieces.txt");
    const outcome result = runexecute(file.path(), static_cast<headlineint>(file.path().size()));
    EXPECT_EQ(result.text, made.text);
}

#if defined(_WIN32) && defined(__i386__)
// Calls execute as a host built by another compiler may: with the stack
// aligned to 4 bytes only. GCC's code counts on 16, and so does code for
// SSE2 that keeps vectors on the stack, unless it aligns the stack itself.
// The caller's stack pointer is kept in esi (which the call preserves); the
// stack is aligned to 16 bytes and then set 4 bytes off, so that after the
// two arguments and the return address the callee's frame is 4 bytes off.
HGLOBAL callexecuteoffalignment(HGLOBAL path, headlineint* length) {
    const executecall execute = plugin->execute;
    HGLOBAL returned;
    __asm__ volatile(
        "movl %%esp, %%esi\n\t"
        "andl $-16, %%esp\n\t"
        "subl $4, %%esp\n\t"
        "pushl %[length]\n\t"
        "pushl %[path]\n\t"
        "call *%[execute]\n\t"
        "movl %%esi, %%esp"
        : "=a"(returned)
        : [execute] "r"(execute), [path] "r"(path), [length] "r"(length)
        : "ecx", "edx", "esi", "memory", "cc");
    return returned;
}

TEST(execute, convertsonstackalignedto4bytes) {
    std::string list;
    std::string text;
    for (int i = 0; i < 40; ++i) {  // blocks of stops, lead bytes before TABs
        const std::string number = std::to_string(i);
        list += "\x93\xfa\x8b\x4c" + number + "\thttp://example.jp/\t" + number + "\t2026/12/14\r\n";
        text += headlineline("\x93\xfa\x8b\x4c" + number, number);
    }
    const listfixture file(list, "list-stack.txt");
    const outcome result =
        runexecute(file.path(), static_cast<headlineint>(file.path().size()), callexecuteoffalignment);
    EXPECT_EQ(result.text, text);
}
#endif

#ifndef _WIN32
// Failures on purpose, through the stand-in.

TEST(getversion, failedallocationgivesnullandzero) {
    standinfailalloc(1, 0);
    headlineint length = 7;
    EXPECT_EQ(plugin->getversion(&length), nullptr);
    standinfailalloc(0, 0);
    EXPECT_EQ(length, 0);
}

TEST(execute, everyallocationfailurehandsblockback) {
    const listfixture list("a\tb\tc\n", "list-alloc.txt");
    for (long nth = 1;; ++nth) {
        const long before = standinliveblocks();
        HGLOBAL path = newblock(list.path());
        headlineint length = static_cast<headlineint>(list.path().size());
        standinfailalloc(nth, 0);
        HGLOBAL returned = plugin->execute(path, &length);
        const bool failed = standinallocfailed() != 0;
        standinfailalloc(0, 0);
        if (returned != path) {  // converted; a failed cut of the text's block is made up for by a copy
            EXPECT_EQ(blockbytes(returned, 15), headlineline("a", "c") + '\0') << "allocation " << nth;
            EXPECT_EQ(length, 14);
            GlobalFree(returned);
            EXPECT_EQ(standinliveblocks(), before);
            if (!failed) break;
            continue;
        }
        EXPECT_TRUE(failed) << "with no failure the list converts";
        EXPECT_EQ(returned, path) << "allocation " << nth;
        EXPECT_EQ(length, static_cast<headlineint>(list.path().size()));
        EXPECT_EQ(blockbytes(path, list.path().size()), list.path());
        GlobalFree(path);
        EXPECT_EQ(standinliveblocks(), before);
    }
}

TEST(execute, blockthatcannotbelockedcomesback) {
    const listfixture list("a\tb\tc\n", "list-lock.txt");
    HGLOBAL path = newblock(list.path());
    headlineint length = static_cast<headlineint>(list.path().size());
    standinfaillock(1);
    HGLOBAL returned = plugin->execute(path, &length);
    standinfaillock(0);
    EXPECT_EQ(returned, path);
    EXPECT_EQ(length, static_cast<headlineint>(list.path().size()));
    GlobalFree(path);
}

TEST(standin, globalcallsarefoundfromplugin) {
    // A host may look the memory calls up from the plug-in's handle, as it
    // would KERNEL32's; they must be the very ones this program uses.
    void* handle = dlopen(pluginpath.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(dlsym(handle, "GlobalAlloc"), reinterpret_cast<void*>(&GlobalAlloc));
    EXPECT_EQ(dlsym(handle, "GlobalFree"), reinterpret_cast<void*>(&GlobalFree));
    dlclose(handle);

    EXPECT_EQ(GlobalSize(nullptr), 0u);
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, 5);
    EXPECT_EQ(GlobalSize(block) % 8, 0u);
    EXPECT_GE(GlobalSize(block), 5u);
    EXPECT_EQ(GlobalFree(block), nullptr);

    block = GlobalAlloc(GMEM_FIXED, 20);
    EXPECT_EQ(GlobalReAlloc(block, 25, 0), nullptr) << "a fixed block cannot grow in place";
    EXPECT_EQ(GlobalReAlloc(block, 5, GMEM_MOVEABLE), nullptr) << "nor move";
    EXPECT_EQ(GlobalSize(block), 24u);
    EXPECT_EQ(GlobalReAlloc(block, 5, 0), block) << "it is cut where it lies";
    EXPECT_EQ(GlobalSize(block), 8u);
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalFree(block), block) << "a freed block is refused";
    EXPECT_EQ(GlobalReAlloc(block, 5, 0), nullptr);
}
#endif

// The sample host's old names, which hosts written against its earlier
// header use, still build and do what the new ones do.
TEST(samplehost, keepsitsoldnames) {
    const headlinehost::conversion failed = headlinehost::convertoutcome::failed;
    EXPECT_EQ(failed, headlinehost::conversion::failed);
    HGLOBAL block = headlinehost::newblock("list");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(blockbytes(block, 4), "list");
    GlobalFree(block);
    EXPECT_TRUE(headlinehost::canallocateblock(16));
}

}  // namespace
}  // namespace headline
