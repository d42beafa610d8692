// Reading real files when opening, taking the length or reading fails, the
// file changes under the reader, or it is no regular file. Every failure
// leaves nothing open (counted in /proc/self/fd) and nothing allocated.
// Linux only: it uses a FIFO and truncates files between calls.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "convertlist.h"
#include "countingnew.h"
#include "fixture.h"
#include "loadedlist.h"
#include "openfiles.h"

namespace headline {
namespace {

using test::headlineline;
using test::listfixture;

// The C runtime's file access with one step made to go wrong.
enum class fault { failopen, faillength, readshort, readnothing, shrinks, grows };

struct faultyfile {
    static inline fault current = fault::failopen;
    static inline std::string path;

    static listfileops ops() {
        return {
            [](const char* p) -> std::FILE* {
                return current == fault::failopen ? nullptr : stdlistfileops.open(p);
            },
            [](std::FILE* f, std::uint64_t& n) {
                if (current == fault::faillength || !stdlistfileops.length(f, n)) return false;
                // The file changes after its length was taken.
                if (current == fault::shrinks) {
                    EXPECT_EQ(truncate(path.c_str(), static_cast<off_t>(n / 2)), 0);
                }
                if (current == fault::grows) {
                    std::FILE* more = std::fopen(path.c_str(), "ab");
                    std::fputs("x\ty\tz\n", more);
                    std::fclose(more);
                }
                return true;
            },
            [](std::FILE* f, void* into, std::size_t count) -> std::size_t {
                if (current == fault::readnothing) return 0;
                if (current == fault::readshort) return stdlistfileops.read(f, into, count - 1);
                return stdlistfileops.read(f, into, count);
            },
            stdlistfileops.close,
        };
    }
};

// Converts the list at `path`, expecting `expected` (nullopt: failure), and
// checks that nothing stays open or allocated once the text is gone.
void expectconversion(const std::string& path, const listfileops& ops, const std::optional<std::string>& expected) {
    const long live = test::liveallocations();
    const int files = test::openfiles();
    {
        const auto text = convertlist(test::pathtext(path), leadbytes932(), heapallocator, ops);
        EXPECT_EQ(text ? std::optional<std::string>(std::string(text->data.get(), text->length)) : std::nullopt,
                  expected)
            << path;
    }
    EXPECT_EQ(test::openfiles(), files) << path;
    EXPECT_EQ(test::liveallocations(), live) << path;
}

struct faultcase {
    const char* name;
    fault which;
    std::optional<std::string> text;  // what the conversion gives, if anything
};

std::ostream& operator<<(std::ostream& os, const faultcase& c) { return os << c.name; }

class faultyreads : public testing::TestWithParam<faultcase> {};

TEST_P(faultyreads, failcleanly) {
    const faultcase& c = GetParam();
    const listfixture file("a\tb\tc\nd\te\tf\n");
    faultyfile::current = c.which;
    faultyfile::path = file.path();
    expectconversion(file.path(), faultyfile::ops(), c.text);
}

const faultcase faultcases[] = {
    {"openfails", fault::failopen, std::nullopt},
    {"lengthfails", fault::faillength, std::nullopt},
    {"readoneshort", fault::readshort, std::nullopt},
    {"readsnothing", fault::readnothing, std::nullopt},
    {"shrinksbeforeread", fault::shrinks, std::nullopt},
    // One read of the length taken: what was added later is not read.
    {"growsbeforeread", fault::grows, headlineline("a", "c") + headlineline("d", "f")},
};

INSTANTIATE_TEST_SUITE_P(steps, faultyreads, testing::ValuesIn(faultcases), test::casename());

TEST(realfiles, missingfolderandemptyfile) {
    expectconversion("no-such-list.txt", stdlistfileops, std::nullopt);
    expectconversion(".", stdlistfileops, std::nullopt);
    const listfixture empty("");
    expectconversion(empty.path(), stdlistfileops, "");
}

TEST(realfiles, fifowithwriterfailswithoutwaiting) {
    const std::string path = "list-fifo";
    std::remove(path.c_str());
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // Holding both ends: the reader's open returns at once, and a reader that
    // waited for the end of the data would wait for ever.
    const int writer = open(path.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, "a\tb\tc\n", 6), 6);
    alarm(20);  // a hang ends the program with SIGALRM instead of the run
    expectconversion(path, stdlistfileops, std::nullopt);
    alarm(0);
    close(writer);
    std::remove(path.c_str());
}

}  // namespace
}  // namespace headline
