// Every allocation of an execute call fails in turn: the 1st, the 2nd, ...
// until a call meets no failure. Both kinds are swept: this program's
// operator new, which the plug-in's C++ allocations would bind to (it makes
// none: running out of memory must not throw inside a host), and the
// stand-in's GlobalAlloc and GlobalReAlloc, counted together; each once
// failing only the one allocation (transient) and once failing it and
// every later one (persistent). After every call the host has its block
// back unchanged, or the text (a failed cut of the text's block is made up
// for by a copy), and nothing stays allocated or open.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "countingnew.h"
#include "fixture.h"
#include "openfiles.h"
#include "pluginmain.h"
#include "standinhooks.h"
#include "sweeplists.h"

namespace headline {
namespace {

using test::blockbytes;
using test::newblock;
using test::plugin;
using test::sweeplist;
using test::sweeplists;

struct injector {
    const char* name;
    void (*arm)(long nth, bool persistent);  // nth 0 disarms
    bool (*failed)();
};

const injector injectors[] = {
    {"operator new", [](long nth, bool persistent) { test::failallocation(nth, persistent); },
     [] { return test::allocationfailed(); }},
    {"GlobalAlloc/GlobalReAlloc", [](long nth, bool persistent) { standinfailalloc(nth, persistent ? 1 : 0); },
     [] { return standinallocfailed() != 0; }},
};
constexpr std::size_t injectorcount = sizeof injectors / sizeof injectors[0];

long pointscovered[injectorcount] = {};

// Sweeps one kind of allocation in one mode; returns the failure points met.
long sweep(const std::string& path, const std::string& text, std::size_t kind, bool persistent) {
    const injector& inject = injectors[kind];
    const auto pathlength = static_cast<headlineint>(path.size());
    for (long nth = 1; nth <= 1000; ++nth) {
        const long live = test::liveallocations();
        const long blocks = standinliveblocks();
        const int files = test::openfiles();
        HGLOBAL block = newblock(path);
        headlineint length = pathlength;

        inject.arm(nth, persistent);
        HGLOBAL returned = plugin->execute(block, &length);
        const bool failed = inject.failed();
        inject.arm(0, false);

        if (returned != block) {
            EXPECT_EQ(length, static_cast<headlineint>(text.size())) << inject.name << " " << nth;
            EXPECT_EQ(blockbytes(returned, text.size() + 1), text + '\0') << inject.name << " " << nth;
            // Cut to size: the stand-in rounds sizes up to 8 bytes.
            EXPECT_LT(GlobalSize(returned), text.size() + 1 + 8) << inject.name << " " << nth;
        } else {
            EXPECT_TRUE(failed) << "with no failure the list converts";
            EXPECT_EQ(length, pathlength) << inject.name << " " << nth;
            EXPECT_EQ(blockbytes(block, path.size() + 1), path + '\x7f') << inject.name << " " << nth;
        }
        GlobalFree(returned);
        EXPECT_EQ(test::liveallocations(), live) << inject.name << " " << nth;
        EXPECT_EQ(standinliveblocks(), blocks) << inject.name << " " << nth;
        EXPECT_EQ(test::openfiles(), files) << inject.name << " " << nth;
        if (!failed) return nth - 1;
    }
    ADD_FAILURE() << inject.name << ": no call got through without a failure";
    return 0;
}

class allocationsweep : public testing::TestWithParam<sweeplist> {};

TEST_P(allocationsweep, everyfailurehandsblockback) {
    const sweeplist& l = GetParam();
    const test::listfixture file(l.content, "sweep-list-" + std::string(l.name) + ".txt");
    for (std::size_t kind = 0; kind < injectorcount; ++kind) {
        for (const bool persistent : {false, true}) {
            const long points = sweep(file.path(), l.text, kind, persistent);
            if (kind == 0) {
                // None: the plug-in does not even import operator new
                // (the pluginexports test checks its symbols).
                EXPECT_EQ(points, 0) << injectors[kind].name;
            } else {
                // At least the path's block, the list's and the cut of the
                // text's.
                EXPECT_GE(points, 3) << injectors[kind].name;
            }
            pointscovered[kind] += points;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(lists, allocationsweep, testing::ValuesIn(sweeplists), test::casename());

class report : public testing::Environment {
public:
    void TearDown() override {
        long total = 0;
        for (const long n : pointscovered) total += n;
        std::printf("failure points covered: %ld (operator new %ld, GlobalAlloc and GlobalReAlloc %ld) over %zu lists, "
                    "transient and persistent\n",
                    total, pointscovered[0], pointscovered[1], std::size(sweeplists));
    }
};

const auto* const reporter = testing::AddGlobalTestEnvironment(new report);

}  // namespace
}  // namespace headline
