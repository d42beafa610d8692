// choosescan for the test programs, in place of conversion/choosescan.cpp,
// which the conversion's library leaves out: each test program links this
// one as an object of its own.
#include "forcescan.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace headline {
namespace {

// The scans HEADLINE_TEST_SCAN names, else none, asked as the program
// starts. A name it does not know ends the program as failed; scans this
// processor or build cannot run end it as skipped (test::skippedexit),
// before any test: a run that quietly took other scans would pass for
// one of them.
std::optional<scankind> namedscan() {
    const char* name = std::getenv("HEADLINE_TEST_SCAN");
    if (name == nullptr || *name == '\0') return std::nullopt;
    for (scankind kind : {scankind::portable, scankind::sse2, scankind::avx2}) {
        if (std::strcmp(name, test::scanname(kind)) != 0) continue;
        if (canrunscan(kind)) return kind;
        std::fprintf(stderr, "HEADLINE_TEST_SCAN=%s: this processor or build cannot run these scans: skipped\n",
                     name);
        std::exit(test::skippedexit);
    }
    std::fprintf(stderr, "HEADLINE_TEST_SCAN is portable, sse2 or avx2, not %s\n", name);
    std::exit(2);
}

const std::optional<scankind> named = namedscan();
std::optional<scankind> forced;
scankind last = scankind::portable;

}  // namespace

scankind choosescan(std::size_t listbytes) {
    last = forced ? *forced : named ? *named : detectscan(listbytes);
    return last;
}

namespace test {

void forcescan(std::optional<scankind> kind) {
    if (kind && std::find(runnablescans().begin(), runnablescans().end(), *kind) == runnablescans().end()) {
        std::fprintf(stderr, "forcescan: this processor or build cannot run the %s scans\n", scanname(*kind));
        std::abort();
    }
    forced = kind;
}

scankind forcedscan() { return forced ? *forced : last; }

const std::vector<scankind>& runnablescans() {
    static const std::vector<scankind> kinds = [] {
        std::vector<scankind> runnable;
        for (scankind kind : {scankind::portable, scankind::sse2, scankind::avx2})
            if (canrunscan(kind)) runnable.push_back(kind);
        return runnable;
    }();
    return kinds;
}

const char* scanname(scankind kind) {
    switch (kind) {
    case scankind::portable: return "portable";
    case scankind::sse2: return "sse2";
    case scankind::avx2: return "avx2";
    }
    return "?";
}

}  // namespace test
}  // namespace headline
