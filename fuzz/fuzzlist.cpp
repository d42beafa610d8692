// libFuzzer target: formatlist against the plain reference, for every input
// on each of the scans the processor runs (portable and SSE2) and on the one
// it would choose, under both lead byte sets (code page 932's and the empty
// one), with the output limit where it is, exactly at the text's length and
// one byte short; convertlist reading the input in small pieces; and the
// check's fields against the same text.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "convertlist.h"
#include "fakelistfile.h"
#include "findproblems.h"
#include "forcescan.h"
#include "fuzzreport.h"
#include "loadedlist.h"
#include "referencelist.h"

namespace headline::fuzz {
namespace {

using test::loadlist;

// The scans the lists run on now, for messages.
const char* scans() { return test::scanname(test::forcedscan()); }

// Buffers of exactly the size asked, cut by realloc, so that the sanitizer
// sees any byte used past the list's buffer or past the text's.
void* allocatemalloc(std::size_t size) noexcept { return std::malloc(size); }
void* shrinkrealloc(void* buffer, std::size_t size) noexcept { return std::realloc(buffer, size); }
void releasemalloc(void* buffer) noexcept { std::free(buffer); }
constexpr textallocator exactallocator = {allocatemalloc, shrinkrealloc, releasemalloc};

std::optional<std::string> format(const std::string& content, const leadbyteset& lead, std::size_t maxlength) {
    const auto text = formatlist(loadlist(content, exactallocator), lead, maxlength);
    if (!text) return std::nullopt;
    if (text->data[text->length] != '\0') {
        std::fprintf(stderr, "the text is not followed by a zero byte\n");
        std::abort();
    }
    return std::string(text->data.get(), text->length);
}

// Up to 64 bytes from `from`, in hex; the whole input is in the crash file.
void printbytes(const char* what, const std::string& bytes, std::size_t from) {
    std::fprintf(stderr, "%s (%zu bytes) from byte %zu:", what, bytes.size(), from);
    for (std::size_t i = from; i < bytes.size() && i < from + 64; ++i)
        std::fprintf(stderr, " %02x", static_cast<unsigned>(static_cast<unsigned char>(bytes[i])));
    std::fprintf(stderr, "\n");
}

void expectsame(const std::string& content, const char* leadname, const leadbyteset& lead, std::size_t maxlength) {
    const auto expected = referencelist(content, lead, maxlength);
    const auto actual = format(content, lead, maxlength);
    if (actual == expected) return;
    std::fprintf(stderr, "formatlist on the %s scans differs from the reference, lead bytes %s, limit %zu\n", scans(),
                 leadname, maxlength);
    printbytes("list", content, 0);
    if (expected && actual) {
        std::size_t at = 0;
        while (at < expected->size() && at < actual->size() && (*expected)[at] == (*actual)[at]) ++at;
        printbytes("expected", *expected, at);
        printbytes("actual", *actual, at);
    } else {
        std::fprintf(stderr, "%s\n", expected ? "expected text, formatlist failed" : "expected failure, formatlist gave text");
    }
    std::abort();
}

// convertlist reading the list in pieces of a size taken from the list
// itself, and in pieces of one byte.
void expectsameinpieces(const std::string& content, const char* leadname, const leadbyteset& lead,
                        const std::string& expected) {
    const std::size_t sized = 1u + (content.empty() ? 0u : static_cast<unsigned char>(content.back()) % 80u);
    for (std::size_t piece : {sized, std::size_t{1}}) {
        const auto text = convertlist(*maketext("in memory", 9), lead, exactallocator, test::fakelistfile::ops({}, content), piece);
        if (text && std::string(text->data.get(), text->length) == expected) continue;
        std::fprintf(stderr, "convertlist on the %s scans in pieces of %zu differs from the reference, lead bytes %s\n",
                     scans(), piece, leadname);
        printbytes("list", content, 0);
        std::abort();
    }
}

// The check on the same list: the fields it reports, placed into the fixed
// text, are the text; it shows the first findings in order and counts all.
class checkedfields : public findingsink {
public:
    void addfinding(const finding& f) override { found.push_back(f); }
    bool wantslines() const override { return true; }
    void addline(std::string_view first, std::string_view third) override {
        text += referenceline(std::string(first), std::string(third));
    }
    std::string text;
    std::vector<finding> found;
};

void expectcheckagrees(const std::string& content, const char* leadname, const leadbyteset& lead,
                       const std::string& expected) {
    constexpr std::size_t shown = 3;  // lists with more pass the cap
    checkedfields report;
    const checkcounts counts = findproblems(loadlist(content), checkcodepage(932, lead), shown, report);
    const auto before = [](const finding& a, const finding& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    };
    const bool inorder = std::is_sorted(report.found.begin(), report.found.end(), before);
    if (report.text == expected && inorder && report.found.size() == std::min<std::uint64_t>(counts.findings, shown))
        return;
    std::fprintf(stderr, "the check on the %s scans differs from formatlist, lead bytes %s: %s\n", scans(), leadname,
                 report.text != expected ? "other fields" : "findings out of order or miscounted");
    printbytes("list", content, 0);
    std::abort();
}

}  // namespace
}  // namespace headline::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace headline;
    static const leadbyteset cp932 = leadbytes932();
    static const leadbyteset none;
    const std::string content(reinterpret_cast<const char*>(data), size);
    for (const auto& [name, lead] : {std::pair{"932", &cp932}, std::pair{"none", &none}}) {
        // The reference is the scans' own: read once, held to each of them.
        const auto text = fuzz::referencelist(content, *lead, maxtextlength);
        for (scankind scan : {scankind::portable, scankind::sse2}) {
            if (!canrunscan(scan)) continue;
            test::forcescan(scan);
            fuzz::expectsame(content, name, *lead, maxtextlength);
            if (!text) continue;  // only past 2^31 - 1 bytes of text
            fuzz::expectcheckagrees(content, name, *lead, *text);
            fuzz::expectsameinpieces(content, name, *lead, *text);
            fuzz::expectsame(content, name, *lead, text->size());
            if (!text->empty()) fuzz::expectsame(content, name, *lead, text->size() - 1);
        }
    }
    // The scans the program takes by itself: the processor's, as the
    // plug-in takes them, unless HEADLINE_TEST_SCAN names others.
    test::forcescan(std::nullopt);
    fuzz::expectsame(content, "932", cp932, maxtextlength);
    fuzz::fuzzreport(content);
    return 0;
}
