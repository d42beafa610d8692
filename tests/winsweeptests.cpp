// The allocation sweep of the real DLL. Its import address table is
// rewritten so that its calls of msvcrt's malloc, calloc, realloc and free
// and of KERNEL32's GlobalAlloc, GlobalReAlloc and GlobalFree come here
// first, where they are counted and can be made to fail. Whatever the DLL
// has linked in statically (the C++ runtime, the unwinder, the thread
// library) allocates through the same table, so its failure paths are
// swept too. Every allocation of one execute call fails in turn, once only
// that one (transient) and once it and every later one of its kind
// (persistent), until a call meets no failure. After every call the host has
// its block back unchanged, or the text, and the DLL holds just what it held
// before the call.
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "failurecountdown.h"
#include "importhook.h"
#include "pluginmain.h"
#include "sweeplists.h"

namespace headline {
namespace {

using test::blockbytes;
using test::newblock;
using test::plugin;
using test::sweeplist;
using test::sweeplists;

// The two kinds of allocation, each failed on its own: malloc, calloc and
// realloc; GlobalAlloc and GlobalReAlloc.
enum kind { heap, global, kindcount };
const char* const kindnames[kindcount] = {"malloc", "GlobalAlloc/GlobalReAlloc"};

test::failurecountdown failures[kindcount];

// What the DLL holds: malloc'd blocks and their bytes (as _msize gives
// them), and global memory blocks.
struct holdings {
    long heapblocks;
    long long heapbytes;
    long globalblocks;
    bool operator==(const holdings&) const = default;
};

std::ostream& operator<<(std::ostream& os, const holdings& h) {
    return os << h.heapblocks << " malloc'd blocks (" << h.heapbytes << " bytes), " << h.globalblocks
              << " global blocks";
}

std::atomic<long> heapblocks{0};
std::atomic<long long> heapbytes{0};
std::atomic<long> globalblocks{0};

holdings held() { return {heapblocks.load(), heapbytes.load(), globalblocks.load()}; }

// A block the DLL must free on success and never on failure.
std::atomic<HGLOBAL> watched{nullptr};
std::atomic<bool> watchedfreed{false};

// The DLL's own entries, as its import table held them.
void*(__cdecl* realmalloc)(size_t);
void*(__cdecl* realcalloc)(size_t, size_t);
void*(__cdecl* realrealloc)(void*, size_t);
void(__cdecl* realfree)(void*);
HGLOBAL(WINAPI* realglobalalloc)(UINT, SIZE_T);
HGLOBAL(WINAPI* realglobalrealloc)(HGLOBAL, SIZE_T, UINT);
HGLOBAL(WINAPI* realglobalfree)(HGLOBAL);

void countheap(void* p) {
    if (p == nullptr) return;
    ++heapblocks;
    heapbytes += static_cast<long long>(_msize(p));
}

void uncountheap(void* p) {
    if (p == nullptr) return;
    --heapblocks;
    heapbytes -= static_cast<long long>(_msize(p));
}

void* __cdecl countedmalloc(size_t size) {
    if (failures[heap].shouldfail()) return nullptr;
    void* p = realmalloc(size);
    countheap(p);
    return p;
}

void* __cdecl countedcalloc(size_t count, size_t size) {
    if (failures[heap].shouldfail()) return nullptr;
    void* p = realcalloc(count, size);
    countheap(p);
    return p;
}

void __cdecl countedfree(void* p) {
    uncountheap(p);
    realfree(p);
}

void* __cdecl countedrealloc(void* p, size_t size) {
    if (p != nullptr && size == 0) {  // msvcrt frees the block
        countedfree(p);
        return nullptr;
    }
    if (failures[heap].shouldfail()) return nullptr;
    if (p == nullptr) {  // a new block (the DLL need not import malloc)
        void* fresh = realrealloc(nullptr, size);
        countheap(fresh);
        return fresh;
    }
    const auto before = static_cast<long long>(_msize(p));
    void* moved = realrealloc(p, size);
    if (moved != nullptr) heapbytes += static_cast<long long>(_msize(moved)) - before;
    return moved;
}

HGLOBAL WINAPI countedglobalalloc(UINT flags, SIZE_T size) {
    if (failures[global].shouldfail()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    HGLOBAL block = realglobalalloc(flags, size);
    if (block != nullptr) ++globalblocks;
    return block;
}

HGLOBAL WINAPI countedglobalrealloc(HGLOBAL block, SIZE_T size, UINT flags) {
    if ((flags & GMEM_MODIFY) == 0 && failures[global].shouldfail()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return realglobalrealloc(block, size, flags);
}

HGLOBAL WINAPI countedglobalfree(HGLOBAL block) {
    if (block != nullptr && block == watched.load()) watchedfreed.store(true);
    HGLOBAL left = realglobalfree(block);
    if (block != nullptr && left == nullptr) --globalblocks;
    return left;
}

// What one execute call gave the host: the text in a new block, with its
// path block freed (also where the plug-in made up for a failure), or its
// own block back untouched, which only a failure may cause.
void checkcall(const std::string& path, const std::string& text, bool failed, HGLOBAL block, HGLOBAL returned,
               headlineint length, const std::string& where) {
    if (returned != block) {
        ASSERT_NE(returned, nullptr) << where;
        EXPECT_TRUE(watchedfreed.load()) << where << ": the path block is freed when the text is given";
        EXPECT_EQ(length, static_cast<headlineint>(text.size())) << where;
        EXPECT_EQ(blockbytes(returned, text.size() + 1), text + '\0') << where;
    } else {
        EXPECT_TRUE(failed) << where << ": with no failure the list converts";
        EXPECT_EQ(length, static_cast<headlineint>(path.size())) << where;
        if (watchedfreed.load()) {
            ADD_FAILURE() << where << ": the host's block was freed and returned";
        } else {
            EXPECT_EQ(blockbytes(block, path.size() + 1), path + '\x7f') << where;
        }
    }
}

// Frees the block the host got, unless the DLL freed it already (a fault
// that checkcall reports).
void releasereturned(HGLOBAL returned, HGLOBAL block) {
    if (returned != block || !watchedfreed.load()) GlobalFree(returned);
}

// One execute call of `path` with the failures as armed; disarms them.
HGLOBAL callexecute(const std::string& path, HGLOBAL& block, headlineint& length, bool& failed) {
    block = newblock(path);
    length = static_cast<headlineint>(path.size());
    watched.store(block);
    watchedfreed.store(false);
    HGLOBAL returned = plugin->execute(block, &length);
    watched.store(nullptr);
    failed = false;
    for (test::failurecountdown& f : failures) {
        failed = failed || f.happened();
        f.arm(0, false);
    }
    return returned;
}

long pointscovered[kindcount] = {};
holdings warmupleft{};
bool hooked = false;

// Sweeps one kind of allocation in one mode; returns the failure points met.
long sweep(const std::string& path, const std::string& text, kind k, bool persistent) {
    for (long nth = 1; nth <= 1000; ++nth) {
        const holdings before = held();
        const std::string where = std::string(kindnames[k]) + (persistent ? " persistent " : " transient ") +
                                  std::to_string(nth);
        failures[k].arm(nth, persistent);
        HGLOBAL block = nullptr;
        headlineint length = 0;
        bool failed = false;
        HGLOBAL returned = callexecute(path, block, length, failed);
        checkcall(path, text, failed, block, returned, length, where);
        releasereturned(returned, block);
        EXPECT_EQ(held(), before) << where;
        if (!failed) return nth - 1;
    }
    ADD_FAILURE() << kindnames[k] << ": no call got through without a failure";
    return 0;
}

class dllsweep : public testing::TestWithParam<sweeplist> {};

TEST_P(dllsweep, everyfailurehandsblockback) {
    ASSERT_TRUE(hooked);
    const sweeplist& l = GetParam();
    const test::listfixture file(l.content, "winsweep-list-" + std::string(l.name) + ".txt");
    // The text as an unfailed call gives it; the table's is code page 932's.
    HGLOBAL block = nullptr;
    headlineint length = 0;
    bool failed = false;
    HGLOBAL returned = callexecute(file.path(), block, length, failed);
    ASSERT_NE(returned, block) << "the list converts";
    const std::string text = blockbytes(returned, static_cast<std::size_t>(length));
    GlobalFree(returned);
    if (GetACP() == 932) {
        EXPECT_EQ(text, l.text);
    }

    long transientpoints = 0;
    for (const kind k : {heap, global}) {
        for (const bool persistent : {false, true}) {
            const long points = sweep(file.path(), text, k, persistent);
            if (!persistent) transientpoints += points;
            pointscovered[k] += points;
        }
    }
    // At least the path and the list buffers, from whichever allocator.
    EXPECT_GE(transientpoints, 2);
}

INSTANTIATE_TEST_SUITE_P(lists, dllsweep, testing::ValuesIn(sweeplists), test::casename());

// A call in which every allocation fails, on the calling thread or on one
// of its own, where the runtime has no per-thread state yet.
struct nomemorycall {
    std::string path;
    HGLOBAL block = nullptr;
    HGLOBAL returned = nullptr;
    headlineint length = 0;
    bool failed = false;

    void run() {
        for (test::failurecountdown& f : failures) f.arm(1, true);
        returned = callexecute(path, block, length, failed);
    }
    static DWORD WINAPI runonthread(void* call) {
        static_cast<nomemorycall*>(call)->run();
        return 0;
    }
};

// Before the sweep: the DLL's imports are redirected, then the first call
// of all meets no memory at all, when nothing of the runtime's failure path
// has run yet, and so does the first call on a new thread. Then one warm-up
// call whose first allocation fails: what the runtime keeps after it for
// good (the unwinder's tables, per-thread state) is reported, and from then
// on every call must leave nothing.
class sweepsetup : public testing::Environment {
public:
    void SetUp() override {
        HMODULE module = test::moduleof(reinterpret_cast<const void*>(plugin->execute));
        ASSERT_NE(module, nullptr);
        // The DLL's blocks cannot come or go without these; of the C heap it
        // imports what its runtime uses (the plug-in itself uses none).
        ASSERT_TRUE(test::hookimport(module, "msvcrt.dll", "free", realfree, countedfree));
        ASSERT_TRUE(test::hookimport(module, "KERNEL32.dll", "GlobalAlloc", realglobalalloc, countedglobalalloc));
        ASSERT_TRUE(test::hookimport(module, "KERNEL32.dll", "GlobalFree", realglobalfree, countedglobalfree));
        test::hookimport(module, "msvcrt.dll", "malloc", realmalloc, countedmalloc);
        test::hookimport(module, "msvcrt.dll", "calloc", realcalloc, countedcalloc);
        test::hookimport(module, "msvcrt.dll", "realloc", realrealloc, countedrealloc);
        test::hookimport(module, "KERNEL32.dll", "GlobalReAlloc", realglobalrealloc, countedglobalrealloc);
        hooked = true;

        const test::listfixture file("a\tb\tc\n", "winsweep-list-warmup.txt");
        const std::string text = test::headlineline("a", "c");
        for (const bool newthread : {false, true}) {
            const std::string where = newthread ? "first call on a new thread, no memory" : "first call, no memory";
            const holdings before = held();  // and after the thread has gone
            nomemorycall call{file.path()};
            if (newthread) {
                HANDLE thread = CreateThread(nullptr, 0, nomemorycall::runonthread, &call, 0, nullptr);
                ASSERT_NE(thread, nullptr);
                WaitForSingleObject(thread, INFINITE);
                CloseHandle(thread);
            } else {
                call.run();
            }
            EXPECT_TRUE(call.failed) << where;
            checkcall(file.path(), text, call.failed, call.block, call.returned, call.length, where);
            releasereturned(call.returned, call.block);
            EXPECT_EQ(held(), before) << where << ": nothing can stay from a call that got no memory";
        }

        HGLOBAL block = nullptr;
        headlineint length = 0;
        bool failed = false;
        const holdings before = held();
        for (test::failurecountdown& f : failures) f.arm(1, false);
        HGLOBAL returned = callexecute(file.path(), block, length, failed);
        EXPECT_TRUE(failed) << "the warm-up call's first allocation fails";
        checkcall(file.path(), text, failed, block, returned, length, "warm-up call");
        releasereturned(returned, block);
        const holdings after = held();
        warmupleft = {after.heapblocks - before.heapblocks, after.heapbytes - before.heapbytes,
                      after.globalblocks - before.globalblocks};
        std::printf("warm-up call (first allocation failed) left behind in headline.dll: %ld malloc'd blocks "
                    "(%lld bytes), %ld global blocks\n",
                    warmupleft.heapblocks, warmupleft.heapbytes, warmupleft.globalblocks);
        EXPECT_EQ(warmupleft.globalblocks, 0) << "no global block is the runtime's";
    }

    void TearDown() override {
        long total = 0;
        for (const long n : pointscovered) total += n;
        std::printf("failure points covered in headline.dll: %ld (malloc %ld, GlobalAlloc and GlobalReAlloc %ld) "
                    "over %zu lists, transient and persistent\n",
                    total, pointscovered[heap], pointscovered[global], std::size(sweeplists));
        // Under Wine a process that dies of a stack overflow may still exit
        // with 0: the test passes on this line alone, written only here.
        if (testing::UnitTest::GetInstance()->Passed()) std::printf("winsweeptests: all passed\n");
    }
};

const auto* const setup = testing::AddGlobalTestEnvironment(new sweepsetup);

}  // namespace
}  // namespace headline
