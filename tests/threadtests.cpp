// Eight threads call execute a thousand times each over a mix of lists,
// some of which fail; every call must give what the same call gives alone.
// Uses only the host interface, so it runs natively and under Windows.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "pluginmain.h"

namespace headline {
namespace {

using test::blockbytes;
using test::headlineline;
using test::listfixture;
using test::newblock;
using test::plugin;
using namespace std::string_literals;

constexpr int threadcount = 8;
constexpr int callsperthread = 1000;

struct call {
    std::string pathbytes;
    headlineint length;
};

// What one call gave: the host's own block back, or a new block's text.
struct outcome {
    bool returnedpath = false;
    headlineint length = 0;
    std::string bytes;  // the path block's bytes, or the text and its zero byte

    bool operator==(const outcome&) const = default;
};

outcome runexecute(const call& c) {
    HGLOBAL path = newblock(c.pathbytes);
    outcome result;
    result.length = c.length;
    HGLOBAL returned = plugin->execute(path, &result.length);
    result.returnedpath = returned == path;
    if (returned == nullptr) return result;
    result.bytes = result.returnedpath ? blockbytes(returned, c.pathbytes.size() + 1)
                                       : blockbytes(returned, static_cast<std::size_t>(result.length) + 1);
    GlobalFree(returned);
    return result;
}

TEST(threads, giveswhatserialcallsgive) {
    std::string manylines;
    for (int i = 0; i < 400; ++i) manylines += "site " + std::to_string(i) + "\thttp://example.jp/\tdiary\t2026\r\n";
    const listfixture one("a\tb\tc\n", "thread-list-one.txt");
    const listfixture many(manylines, "thread-list-many.txt");
    // Lead bytes before TABs, a cut field, a zero byte ending the list.
    const listfixture hostile("\x82\xA0\x81\tb\tc\td\n"s + std::string(1100, '\x81') + "\tb\tc\0x\n"s,
                              "thread-list-hostile.txt");
    const listfixture empty("", "thread-list-empty.txt");
    const auto named = [](const std::string& path) { return call{path, static_cast<headlineint>(path.size())}; };
    const std::vector<call> calls = {
        named(one.path()),
        named(many.path()),
        named(hostile.path()),
        named(empty.path()),
        named("no-such-list.txt"),                         // fails: missing
        named("."),                                        // fails: a folder
        {one.path() + "junk", static_cast<headlineint>(one.path().size())},  // bytes past the length
        {one.path(), 0},                                   // fails: no path
        {one.path(), -1},                                  // fails: negative length
        {one.path(), 4096},                                // fails: past the block
    };

    std::vector<outcome> serial;
    for (const call& c : calls) serial.push_back(runexecute(c));
    ASSERT_EQ(serial[0].bytes, headlineline("a", "c") + '\0');
    ASSERT_FALSE(serial[0].returnedpath);
    ASSERT_TRUE(serial[4].returnedpath);

    std::vector<int> mismatches(threadcount, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadcount; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < callsperthread; ++i) {
                // Every thread makes every call, each from its own start.
                const auto which = static_cast<std::size_t>(7 * i + 3 * t) % calls.size();
                if (!(runexecute(calls[which]) == serial[which])) ++mismatches[static_cast<std::size_t>(t)];
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(threadcount, 0));
    std::printf("threads x calls: %d x %d\n", threadcount, callsperthread);
}

}  // namespace
}  // namespace headline
