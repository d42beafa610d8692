// choosescan for the test programs, in place of conversion/choosescan.cpp,
// which the conversion's library leaves out: each test program links this
// one as an object of its own.
#include "forcescan.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace headline {
namespace {

// The scans HEADLINE_TEST_SCAN names, else the processor's. A name it does
// not know, or scans this processor cannot run, end the program: a run
// that quietly took other scans would pass for one of them.
scankind startscan() {
    const char* name = std::getenv("HEADLINE_TEST_SCAN");
    if (name == nullptr || *name == '\0') return detectscan();
    for (scankind kind : {scankind::portable, scankind::sse2}) {
        if (std::strcmp(name, test::scanname(kind)) != 0) continue;
        if (canrunscan(kind)) return kind;
        std::fprintf(stderr, "HEADLINE_TEST_SCAN=%s: this processor or build cannot run these scans\n", name);
        std::exit(2);
    }
    std::fprintf(stderr, "HEADLINE_TEST_SCAN is portable or sse2, not %s\n", name);
    std::exit(2);
}

std::optional<scankind> forced;

}  // namespace

scankind choosescan() { return test::forcedscan(); }

namespace test {

void forcescan(std::optional<scankind> kind) {
    if (kind && !canrunscan(*kind)) {
        std::fprintf(stderr, "forcescan: this processor or build cannot run the %s scans\n", scanname(*kind));
        std::abort();
    }
    forced = kind;
}

scankind forcedscan() {
    static const scankind start = startscan();
    return forced ? *forced : start;
}

const char* scanname(scankind kind) { return kind == scankind::sse2 ? "sse2" : "portable"; }

}  // namespace test
}  // namespace headline
