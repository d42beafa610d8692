// The plug-in starts no thread: while execute converts a list of many
// pieces, the process has the threads it had before, and after. They are
// counted from the system at each read the plug-in makes of the list (its
// calls of fread, natively read, come here first) as well as before and after the call.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fixture.h"
#include "pluginmain.h"
#include "readhook.h"
#include "sweeplists.h"

#ifdef _WIN32
#include <tlhelp32.h>
#else
#include <dirent.h>
#endif

namespace headline {
namespace {

using test::newblock;
using test::plugin;

// The threads of this process, as the system lists them; -1 when it
// cannot say.
long countthreads() {
    long count = 0;
#ifdef _WIN32
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 entry;
    entry.dwSize = sizeof entry;
    const DWORD self = GetCurrentProcessId();
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == self) ++count;
    CloseHandle(snapshot);
#else
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return -1;
    while (const dirent* e = readdir(tasks))
        if (e->d_name[0] != '.') ++count;
    closedir(tasks);
#endif
    return count;
}

// The counts seen at the plug-in's reads, while armed.
struct readcounts {
    bool armed = false;
    long reads = 0;
    long fewest = 0;
    long most = 0;
} seen;

void countatread() {
    if (!seen.armed) return;
    const long n = countthreads();
    if (seen.reads++ == 0) seen.fewest = seen.most = n;
    seen.fewest = std::min(seen.fewest, n);
    seen.most = std::max(seen.most, n);
}

// Converts the list at `path`; the text's length, or -1 when it failed.
long convert(const std::string& path) {
    HGLOBAL block = newblock(path);
    headlineint length = static_cast<headlineint>(path.size());
    HGLOBAL returned = plugin->execute(block, &length);
    GlobalFree(returned);
    return returned != block ? static_cast<long>(length) : -1;
}

TEST(execute, startsnothread) {
    ASSERT_TRUE(test::hookreads());
    test::beforeread = countatread;
    // 9 MiB: many pieces, and text that outgrows the list at its end.
    const test::sweeplist made = test::severalpieces();
    const test::listfixture file(made.content, "threadcount-list.txt");
    ASSERT_EQ(convert(file.path()), static_cast<long>(made.text.size()));  // whatever a first call sets up, too

    const long before = countthreads();
    ASSERT_GT(before, 0);
    seen = {true, 0, 0, 0};
    const long length = convert(file.path());
    seen.armed = false;
    const long after = countthreads();

    EXPECT_EQ(length, static_cast<long>(made.text.size()));
    EXPECT_GE(seen.reads, 30) << "the list is read in pieces, each counted";
    EXPECT_EQ(seen.fewest, before);
    EXPECT_EQ(seen.most, before) << "a thread ran while the list was read";
    EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace headline
