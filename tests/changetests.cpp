// A list that another program writes while the plug-in reads it: execute
// hands the path block back, never text from a mix of two lists. The
// change is made before each of the plug-in's reads in turn (its calls of
// fread, natively read, come here first), to a list of one piece and to one read through
// the window. A rewrite that keeps the length and moves the last-write
// time by 100 ns, its finest grain on Windows, must be seen too.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "fixture.h"
#include "pluginmain.h"
#include "readhook.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace headline {
namespace {

using test::headlineline;
using test::newblock;
using test::plugin;

const std::string path = "list-changing-under-plugin.txt";
// Some second of 2020, and half a second, in ticks of 100 ns since 1601.
constexpr std::uint64_t opentime = 132223104000000000u + 5000000u;

// Sets the list's last-write time, in ticks of 100 ns since 1601.
void setwritetime(std::uint64_t ticks) {
#ifdef _WIN32
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
    CloseHandle(file);
#else
    constexpr std::uint64_t unixepoch = 116444736000000000u;  // 1970, in ticks since 1601
    const timespec times[2] = {{0, UTIME_OMIT},
                               {static_cast<time_t>((ticks - unixepoch) / 10000000u),
                                static_cast<long>((ticks - unixepoch) % 10000000u * 100u)}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
#endif
}

void writelist(const std::string& content, std::ios::openmode mode = std::ios::trunc) {
    std::ofstream(path, std::ios::binary | mode).write(content.data(), static_cast<std::streamsize>(content.size()));
}

// Converts the list; its text, or "failed" when the path block came back.
std::string convert() {
    HGLOBAL block = newblock(path);
    headlineint length = static_cast<headlineint>(path.size());
    HGLOBAL returned = plugin->execute(block, &length);
    std::string text = "failed";
    if (returned != block) text = test::blockbytes(returned, static_cast<std::size_t>(length));
    GlobalFree(returned);
    return text;
}

enum class change { rewrittensamesecond, cuttozerothenrefilled, grown };

struct changecase {
    const char* name;
    change what;
    std::string list;
};

std::ostream& operator<<(std::ostream& os, const changecase& c) { return os << c.name; }

std::string others(std::string list) {
    for (char& b : list)
        if (b >= 'a' && b <= 'y') ++b;
    return list;
}

struct {
    const changecase* which = nullptr;
    int at = 0;
    int reads = 0;
} pending;

void changeatread() {
    if (++pending.reads != pending.at) return;
    const changecase& c = *pending.which;
    switch (c.what) {
    case change::rewrittensamesecond:
        writelist(others(c.list));
        setwritetime(opentime + 1);
        break;
    case change::cuttozerothenrefilled:  // as a downloader that reserves the list's length
        writelist("");
        writelist(std::string(c.list.size(), '\0'), std::ios::in | std::ios::out);
        break;
    case change::grown:
        writelist("x\ty\tz\n", std::ios::app);
        break;
    }
}

class changingunderplugin : public testing::TestWithParam<changecase> {};

TEST_P(changingunderplugin, failsateachread) {
    const changecase& c = GetParam();
    ASSERT_TRUE(test::hookreads());
    std::string text;
    for (std::size_t at = 0; at < c.list.size(); at = c.list.find('\n', at) + 1)
        text += headlineline("site", "diary");
    writelist(c.list);
    setwritetime(opentime);
    pending = {&c, 0, 0};
    test::beforeread = changeatread;
    ASSERT_EQ(convert(), text) << "unchanged";
    const int reads = pending.reads;
    ASSERT_GE(reads, 1);
    for (int n = 1; n <= reads; ++n) {
        writelist(c.list);
        setwritetime(opentime);
        pending = {&c, n, 0};
        EXPECT_EQ(convert(), "failed") << "changed before read " << n << " of " << reads;
    }
    test::beforeread = nullptr;
    std::remove(path.c_str());
}

std::string repeated(const std::string& part, std::size_t length) {
    std::string whole;
    while (whole.size() < length) whole += part;
    return whole;
}

const std::string entry = "site\thttp://example.jp/d/\tdiary\t2026\n";
const std::string onepiece = repeated(entry, 1000);
const std::string window = repeated(entry, std::size_t{600} << 10);  // three pieces of 256 KiB

const changecase changecases[] = {
    {"onepiece_rewrittensamesecond", change::rewrittensamesecond, onepiece},
    {"onepiece_cuttozerothenrefilled", change::cuttozerothenrefilled, onepiece},
    {"onepiece_grown", change::grown, onepiece},
    {"window_rewrittensamesecond", change::rewrittensamesecond, window},
    {"window_cuttozerothenrefilled", change::cuttozerothenrefilled, window},
    {"window_grown", change::grown, window},
};

INSTANTIATE_TEST_SUITE_P(lists, changingunderplugin, testing::ValuesIn(changecases), test::casename());

}  // namespace
}  // namespace headline
