// Reading real files when opening, taking the status or reading fails, the
// file changes under the reader, or it is no regular file. Every failure
// leaves nothing open (counted in /proc/self/fd) and nothing allocated.
// Linux only: it uses FIFOs and changes files between reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "convertlist.h"
#include "countingnew.h"
#include "fakelistfile.h"
#include "fixture.h"
#include "loadedlist.h"
#include "openfiles.h"

namespace headline {
namespace {

using test::fakelistfile;
using test::headlineline;
using test::listfixture;
using namespace std::string_literals;

// Converts the list at `path` in pieces of `piece`, expecting `expected`
// (nullopt: failure), and checks that nothing stays open or allocated once
// the text is gone.
void expectconversion(const std::string& path, const listfileops& ops, const std::optional<std::string>& expected,
                      std::size_t piece = listpiece) {
    const long live = test::liveallocations();
    const int files = test::openfiles();
    {
        const auto text = convertlist(test::pathtext(path), leadbytes932(), newallocator, ops, piece);
        EXPECT_EQ(text ? std::optional<std::string>(std::string(text->data.get(), text->length)) : std::nullopt,
                  expected)
            << path;
    }
    EXPECT_EQ(test::openfiles(), files) << path;
    EXPECT_EQ(test::liveallocations(), live) << path;
}

void writefile(const std::string& path, const std::string& content, std::ios::openmode mode = std::ios::trunc) {
    std::ofstream(path, std::ios::binary | mode).write(content.data(), static_cast<std::streamsize>(content.size()));
}

struct faultcase {
    const char* name;
    fakelistfile::settings how;
    std::optional<std::string> text;  // what the conversion gives, if anything
};

std::ostream& operator<<(std::ostream& os, const faultcase& c) { return os << c.name; }

class faultyreads : public testing::TestWithParam<faultcase> {};

const std::string twolines = "a\tb\tc\nd\te\tf\n";
const std::string fixturepath = "list-faulty.txt";

TEST_P(faultyreads, failcleanly) {
    const faultcase& c = GetParam();
    const listfixture file(twolines, fixturepath);
    fakelistfile::settings how = c.how;
    how.ondisk = true;
    expectconversion(file.path(), fakelistfile::ops(how), c.text);
}

const faultcase faultcases[] = {
    {"openfails", {.opens = false}, std::nullopt},
    {"statusfails", {.hasstatus = false}, std::nullopt},
    {"readoneshort", {.delivers = twolines.size() - 1}, std::nullopt},
    {"readsnothing", {.delivers = 0}, std::nullopt},
    {"shrinksbeforeread",
     {.beforeread = [](int) { ASSERT_EQ(truncate(fixturepath.c_str(), 5), 0); }},
     std::nullopt},
    // What was added after the open is not read, and the list has changed.
    {"growsbeforeread", {.beforeread = [](int) { writefile(fixturepath, "x\ty\tz\n", std::ios::app); }}, std::nullopt},
    {"untouched", {}, headlineline("a", "c") + headlineline("d", "f")},
};

INSTANTIATE_TEST_SUITE_P(steps, faultyreads, testing::ValuesIn(faultcases), test::casename());

// A list that another program writes while it is read, before each of its
// reads in turn: the conversion fails, or gives the whole text of the list
// as it was when opened, never a mix. Read in pieces of 64 bytes, the lists
// take each way through the reader: one piece, the window, and the three
// falls back to reading the rest at once.
// rewrittentimesetback: the same length, and the write time set back to
// what it was, as cp -p or rsync -t in place leave it: only the change
// time tells. modeonly: the bytes stay, the change time moves all the same.
enum class change { rewritten, rewrittentimesetback, modeonly, cuttozerothenrefilled, grown, renamedover };

struct changecase {
    std::string name;
    change what;
    std::string list;
};

std::ostream& operator<<(std::ostream& os, const changecase& c) { return os << c.name; }

std::string repeated(const std::string& part, int times) {
    std::string whole;
    for (int i = 0; i < times; ++i) whole += part;
    return whole;
}

constexpr std::size_t smallpiece = 64;
const std::string entry = "site\thttp://example.jp/d/\tdiary\t2026\n";  // its text fits in its place
const std::pair<const char*, std::string> changinglists[] = {
    {"onepiece", "a\tb\tc\n"},
    {"window", repeated(entry, 8)},
    {"longline", entry + "a\tb\t" + std::string(200, 'c') + "\n" + entry},  // longer than a piece
    {"outgrows", entry + std::string(100, '\n') + entry},                    // text outgrows the list
    {"zerobyte", repeated(entry, 2) + "\0"s + repeated(entry, 4)},           // before the end
};

// The list's bytes turned into others of the same length: only the file's
// times can tell.
std::string otherbytes(std::string list) {
    for (char& b : list)
        if (b >= 'a' && b <= 'z') b = static_cast<char>('a' + (b - 'a' + 1) % 26);
    return list;
}

// The change to make, and before which read.
struct pendingchange {
    const changecase* which = nullptr;
    std::string path;
    int at = 0;
} changing;

// Waits until a file written now gets another change time than the one at
// `path`: the system stamps files from a clock that moves in coarse ticks.
void passchangetime(const std::string& path) {
    struct stat list {};
    ASSERT_EQ(stat(path.c_str(), &list), 0);
    const std::string probe = path + ".tick";
    for (int i = 0; i < 2000; ++i) {
        writefile(probe, "x");
        struct stat now {};
        ASSERT_EQ(stat(probe.c_str(), &now), 0);
        if (now.st_ctim.tv_sec != list.st_ctim.tv_sec || now.st_ctim.tv_nsec != list.st_ctim.tv_nsec) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::remove(probe.c_str());
}

void makechange(const pendingchange& pending) {
    const std::string& path = pending.path;
    const std::string& list = pending.which->list;
    switch (pending.which->what) {
    case change::rewritten:
        writefile(path, otherbytes(list));
        break;
    case change::rewrittentimesetback: {
        const auto written = std::filesystem::last_write_time(path);
        passchangetime(path);
        writefile(path, otherbytes(list));
        std::filesystem::last_write_time(path, written);
        break;
    }
    case change::modeonly:
        passchangetime(path);
        ASSERT_EQ(chmod(path.c_str(), 0640), 0);
        break;
    case change::cuttozerothenrefilled:  // as a downloader that reserves the file's length
        ASSERT_EQ(truncate(path.c_str(), 0), 0);
        ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(list.size())), 0);
        break;
    case change::grown:
        writefile(path, entry, std::ios::app);
        break;
    case change::renamedover:
        writefile(path + ".new", otherbytes(list));
        ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
        break;
    }
}

class changingfile : public testing::TestWithParam<changecase> {};

TEST_P(changingfile, failsorgivesthewholetext) {
    const changecase& c = GetParam();
    const std::string path = "list-changing.txt";
    const auto expected = formatlist(test::loadlist(c.list), leadbytes932());
    ASSERT_TRUE(expected);
    const std::string text(expected->data.get(), expected->length);
    // Written long ago, as a list is: a change now moves its time on, even
    // within the system's coarse clock tick.
    const auto makelist = [&] {
        writefile(path, c.list);
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    };
    makelist();
    expectconversion(path, fakelistfile::ops({.ondisk = true}), text, smallpiece);
    const int reads = fakelistfile::reads;
    ASSERT_GE(reads, 1);
    for (int n = 1; n <= reads; ++n) {
        SCOPED_TRACE("changed before read " + std::to_string(n) + " of " + std::to_string(reads));
        makelist();
        changing = {&c, path, n};
        const auto ops = fakelistfile::ops({.ondisk = true, .beforeread = [](int read) {
                                                if (read == changing.at) makechange(changing);
                                            }});
        if (c.what == change::renamedover) {
            // The open file is the list as it was, and stays whole: it may
            // be read to its end, or be seen as replaced.
            const auto converted = convertlist(test::pathtext(path), leadbytes932(), newallocator, ops, smallpiece);
            if (converted) {
                EXPECT_EQ(std::string(converted->data.get(), converted->length), text);
            }
        } else {
            expectconversion(path, ops, std::nullopt, smallpiece);
        }
    }
    std::remove(path.c_str());
}

std::vector<changecase> changecases() {
    const std::pair<const char*, change> changes[] = {{"rewritten", change::rewritten},
                                                      {"rewrittentimesetback", change::rewrittentimesetback},
                                                      {"modeonly", change::modeonly},
                                                      {"cuttozerothenrefilled", change::cuttozerothenrefilled},
                                                      {"grown", change::grown},
                                                      {"renamedover", change::renamedover}};
    std::vector<changecase> cases;
    for (const auto& [listname, list] : changinglists)
        for (const auto& [changename, what] : changes)
            cases.push_back({std::string(listname) + "_" + changename, what, list});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(lists, changingfile, testing::ValuesIn(changecases()), test::casename());

TEST(realfiles, missingfolderandemptyfile) {
    expectconversion("no-such-list.txt", stdlistfileops, std::nullopt);
    expectconversion(".", stdlistfileops, std::nullopt);
    const listfixture empty("");
    expectconversion(empty.path(), stdlistfileops, "");
}

// A FIFO fails before any read, whether or not a writer holds it: the open
// never waits for one, and a read would wait for the writer's end.
TEST(realfiles, fifofailsatonce) {
    const std::string path = "list-fifo";
    for (const bool writer : {false, true}) {
        SCOPED_TRACE(writer ? "with a writer" : "with no writer");
        std::remove(path.c_str());
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        int end = -1;
        if (writer) {  // holding both ends, so that this open returns at once
            end = open(path.c_str(), O_RDWR | O_NONBLOCK);
            ASSERT_GE(end, 0);
            ASSERT_EQ(write(end, "a\tb\tc\n", 6), 6);
        }
        alarm(20);  // a hang ends the program with SIGALRM instead of the run
        const auto start = std::chrono::steady_clock::now();
        expectconversion(path, stdlistfileops, std::nullopt);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        alarm(0);
        if (end >= 0) close(end);
    }
    std::remove(path.c_str());
}

// A read that delivers less than asked, before the end, is read on: each
// read of a packet socket ends at a packet's end, as a read of a file may
// end early. Up to the end, and no further.
TEST(realfiles, shortreadsreadon) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends), 0);
    for (const char* packet : {"a\tb", "\tc", "\n"})
        ASSERT_EQ(write(ends[1], packet, std::strlen(packet)), static_cast<ssize_t>(std::strlen(packet)));
    close(ends[1]);
    char into[16] = {};
    EXPECT_EQ(stdlistfileops.read(ends[0], into, 6), 6u);
    EXPECT_EQ(std::string(into), "a\tb\tc\n");
    EXPECT_EQ(stdlistfileops.read(ends[0], into, 6), 0u);
    close(ends[0]);
}

}  // namespace
}  // namespace headline
