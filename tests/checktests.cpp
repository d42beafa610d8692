// The check of update lists: a table of lists and their findings, the cap
// on findings shown, the messages, and the check's agreement with
// formatlist: the fields it reports, placed into the fixed text, are the
// headline text, over the fuzz corpus and generated lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "findproblems.h"
#include "checkmessages.h"
#include "detectencoding.h"
#include "convertlist.h"
#include "fakelistfile.h"
#include "fixture.h"
#include "loadedlist.h"
#include "generatedlists.h"
#include "lookuplist.h"
#include "messages.h"
#include "reportlist.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace headline {
namespace {

using test::headlineline;
using test::loadlist;
using namespace std::string_literals;

constexpr std::size_t all = std::numeric_limits<std::size_t>::max();

// The messages are compared in English, whatever the user's language.
class inenglish : public testing::Environment {
    void SetUp() override { chooselanguage(language::english); }
};
const testing::Environment* const english = testing::AddGlobalTestEnvironment(new inenglish);

const checkcodepage cp932(932, leadbytes932());
const checkcodepage cp1252(1252, leadbyteset());

std::string hex(unsigned char b) {
    static constexpr char digits[] = "0123456789ABCDEF";
    return {digits[b >> 4], digits[b & 15]};
}

// A finding in a few words: where, what, and its numbers.
std::string brief(const finding& f) {
    std::string s = std::to_string(f.line) + ":" + std::to_string(f.column) + " ";
    const std::string field = "field " + std::to_string(f.field);
    switch (f.kind) {
    case findingkind::byteordermark: return s + "bom " + std::to_string(f.length);
    case findingkind::utf8: return s + "utf8";
    case findingkind::trailtab:
        return s + "trailtab " + field + " lead " + hex(f.lead) + (f.runson ? " runson" : " stays");
    case findingkind::badtrail: return s + "badtrail " + field + " " + hex(f.lead) + " " + hex(f.next);
    case findingkind::leadendsfield: return s + "leadendsfield " + field + " lead " + hex(f.lead);
    case findingkind::leadisnofield: return s + "leadisnofield " + field + " lead " + hex(f.lead);
    case findingkind::cutfield:
        return s + "cut " + field + " " + std::to_string(f.length) + " to " + std::to_string(f.kept);
    case findingkind::missingfield: return s + "fields " + std::to_string(f.field);
    case findingkind::lostaftercr:
        return s + "lostaftercr " + std::to_string(f.length) + " crs " + std::to_string(f.crs);
    case findingkind::zerobyte: return s + "zerobyte " + std::to_string(f.length);
    }
    return s + "?";
}

class collectfindings : public findingsink {
public:
    void addfinding(const finding& f) override { found.push_back(f); }
    std::vector<finding> found;
};

struct checked {
    checkcounts counts;
    std::vector<finding> found;
};

checked check(const std::string& content, const checkcodepage& page, std::size_t shown = all) {
    collectfindings report;
    const checkcounts counts = findproblems(loadlist(content), page, shown, report);
    return {counts, std::move(report.found)};
}

std::vector<std::string> briefs(const std::vector<finding>& found) {
    std::vector<std::string> out;
    for (const finding& f : found) out.push_back(brief(f));
    return out;
}

struct checkcase {
    const char* name;
    std::string list;
    bool cp932;  // else 1252, no lead bytes
    std::vector<std::string> findings;
};

std::ostream& operator<<(std::ostream& os, const checkcase& c) { return os << c.name; }

class checktable : public testing::TestWithParam<checkcase> {};

TEST_P(checktable, findsexactly) {
    const checkcase& c = GetParam();
    const checked result = check(c.list, c.cp932 ? cp932 : cp1252);
    EXPECT_EQ(briefs(result.found), c.findings);
    EXPECT_EQ(result.counts.findings, c.findings.size());
}

const std::string x1024(1024, 'x');
// "x" and 600 characters 81 40 (U+3000): the 1024th byte is a lead byte.
std::string oddleads() {
    std::string s = "x";
    for (int i = 0; i < 600; ++i) s += "\x81\x40";
    return s;
}

const checkcase checkcases[] = {
    {"clean", "a\tb\tc\r\nd\te\tf\n", true, {}},
    {"finalcrlfaddsnoline", "a\tb\tc\r\n", true, {}},
    {"blankline", "a\tb\tc\n\nd\te\tf\n", true, {"2:1 fields 0"}},
    {"crlfblankline", "a\tb\tc\r\n\r\nd\te\tf\r\n", true, {"2:1 fields 0"}},
    {"tabsonlyline", "a\tb\tc\n\t\t\r\nd\te\tf\n", true, {"2:3 fields 0"}},
    {"onefield", "a\n", true, {"1:2 fields 1"}},
    {"twofieldsnolf", "a\t\tb", true, {"1:5 fields 2"}},
    {"fourfields", "a\tb\tc\td", true, {}},
    {"crcutsline", "a\tb\rx\tc\n", true, {"1:4 fields 2", "1:4 lostaftercr 3 crs 0"}},
    {"cronlylineends", "a\tb\tc\rd\te\tf\r", true, {"1:6 lostaftercr 6 crs 1"}},
    {"crsbeforelf", "a\tb\tc\r\r\n", true, {}},
    {"crafterthirdfield", "a\tb\tc\td\re\r\n", true, {"1:8 lostaftercr 1 crs 0"}},
    // A zero byte in line 2 after "d" and a TAB: 11 bytes from it on.
    {"zerobyteendslist", "a\tb\tc\nd\t\0e\tf\ng\th\ti\n"s, true, {"2:3 fields 1", "2:3 zerobyte 11"}},
    {"zerobytefirst", "\0a\tb\tc"s, true, {"1:1 zerobyte 6"}},
    {"zerobyteafterlf", "a\tb\tc\n\0x"s, true, {"2:1 zerobyte 2"}},
    // 82 A0 (U+3041), then 81 and a TAB: one broken character.
    {"tabafterleadrunson", "\x82\xA0\x81\tb\tc\td", true, {"1:4 trailtab field 1 lead 81 runson"}},
    {"tabafterleadsinglebyte", "\x82\xA0\x81\tb\tc\td", false, {}},
    {"tabafterleadbeforetab", "a\x81\t\tb\tc", true, {"1:3 trailtab field 1 lead 81 stays"}},
    {"tabafterleadinfield2", "a\tb\x81\tc\td\te", true, {"1:5 trailtab field 2 lead 81 runson"}},
    // The TAB is the list's last byte: there is no next field to run into.
    {"tabafterleadendslist", "a\tb\tc\x81\t", true, {"1:7 trailtab field 3 lead 81 stays"}},
    {"trailbyteislead", "\x81\x81\tb\tc", true, {}},
    {"leadendsfield3", "a\tb\tc\x81\r\n", true, {"1:6 leadendsfield field 3 lead 81"}},
    {"leadendsfield1", "ab\x81", true, {"1:3 leadendsfield field 1 lead 81", "1:4 fields 1"}},
    {"leadendsfieldsinglebyte", "a\tb\tc\x81\r\n", false, {}},
    {"leadisnofield3", "a\tb\t\x81\n", true, {"1:5 leadisnofield field 3 lead 81", "1:6 fields 2"}},
    {"leadisnofield2", "a\t\x81\n", true, {"1:4 fields 1"}},
    // The lone lead byte is line 1's alone: line 2, a TAB, has none.
    {"leadisnofieldonce", "\x81\n\t", true, {"1:1 leadisnofield field 1 lead 81", "1:2 fields 0", "2:2 fields 0"}},
    // 83 20: a lead byte and a space.
    {"badtrailfield1", "\x83\x20x\tb\tc", true, {"1:1 badtrail field 1 83 20"}},
    {"badtrailfield3", "a\tb\tc\x83\x7F", true, {"1:6 badtrail field 3 83 7F"}},
    {"badtrailfield2", "a\t\x83\x20\tc", true, {}},
    {"badtrailsinglebyte", "\x83\x20x\tb\tc", false, {}},
    {"cutat1024", x1024 + "x\tb\t" + x1024, true, {"1:1025 cut field 1 1025 to 1024"}},
    {"cutbeforelead", oddleads() + "\tb\tc", true, {"1:1024 cut field 1 1201 to 1023"}},
    {"cutsinglebyte", oddleads() + "\tb\tc", false, {"1:1025 cut field 1 1201 to 1024"}},
    {"cutfield3", "a\tb\t" + x1024 + "yz\n", true, {"1:1029 cut field 3 1026 to 1024"}},
    {"cutdropslonelead", "a\tb\t" + x1024 + "y\x81\n", true, {"1:1029 cut field 3 1026 to 1024"}},
    {"utf8bom", "\xEF\xBB\xBF" "a\tb\tc\n", true, {"1:1 bom 3"}},
    {"utf16bom", "\xFF\xFE" "a\0\tb"s, true, {"1:1 bom 2", "1:4 fields 1", "1:4 zerobyte 3"}},
    // "a", TAB, "b" in UTF-16 big-endian.
    {"utf16bigendianbom", "\xFE\xFF\0a\0\t\0b"s, true, {"1:1 bom 2", "1:3 fields 1", "1:3 zerobyte 6"}},
    // UTF-8 "日記" E6 97 A5 E8 A8 98: in code page 932, E8 A8 is a character
    // and 98 a lead byte that takes the TAB after it.
    {"utf8", "a\tb\tc\n\xE6\x97\xA5\xE8\xA8\x98\tx\ty\tz\n", true,
     {"2:1 utf8", "2:7 trailtab field 1 lead 98 runson"}},
    {"utf8singlebyte", "a\tb\tc\n\xE6\x97\xA5\xE8\xA8\x98\tx\ty\tz\n", false, {"2:1 utf8"}},
    // UTF-8 "あ" E3 81 82 and a space: in code page 932, 82 20 is broken.
    {"utf8nobrokencharacters", "\xE3\x81\x82 x\tb\tc\n", true, {"1:1 utf8"}},
    {"utf8afterbom", "\xEF\xBB\xBF" "a\tb\tc\xC3\xA9\n", false, {"1:1 bom 3", "1:9 utf8"}},
    {"utf8afterzeroisnot", "a\tb\tc\0\xC3\xA9"s, false, {"1:6 zerobyte 3"}},
    {"overlongisnotutf8", "a\xC0\xAF\tb\tc", false, {}},
    {"surrogateisnotutf8", "a\xED\xA0\x80\tb\tc", false, {}},
    // E0 80 81, an overlong form, is two characters of code page 932 (E0 80,
    // then a lead byte 81 that a space cannot follow), not UTF-8.
    {"overlongafterE0isnotutf8", "\xE0\x80\x81 x\tb\tc", true, {"1:3 badtrail field 1 81 20"}},
    {"truncatedisnotutf8", "a\tb\tc\xE3\x81", false, {}},
};

INSTANTIATE_TEST_SUITE_P(lists, checktable, testing::ValuesIn(checkcases), test::casename());

// Findings sit in the same place wherever the line falls in the blocks the
// stops are found in, after blank lines too.
TEST(findproblems, columnsanywhereinablock) {
    for (std::size_t k = 0; k < 200; ++k) {
        SCOPED_TRACE(testing::Message() << "shifted by " << k);
        const std::string x(k + 1, 'x');
        const std::string list = std::string(k, '\n') + x + "\x81\t\tb\rc\nd\te\tf";
        std::vector<std::string> expected;
        for (std::size_t i = 1; i <= k; ++i) expected.push_back(std::to_string(i) + ":1 fields 0");
        const std::string line = std::to_string(k + 1) + ":";
        expected.push_back(line + std::to_string(k + 3) + " trailtab field 1 lead 81 stays");
        expected.push_back(line + std::to_string(k + 6) + " fields 2");
        expected.push_back(line + std::to_string(k + 6) + " lostaftercr 1 crs 0");
        EXPECT_EQ(briefs(check(list, cp932).found), expected);
    }
}

// The first findings in list order, however many a line has; the rest only
// counted.
TEST(findproblems, showsthefirstfindingsandcountsall) {
    std::string list;
    for (int i = 0; i < 700; ++i) list += "\x83\x20";  // broken characters, 512 before the cut
    list += "\t\n\n\x83\x20\n";
    const checked whole = check(list, cp932);
    // Line 1: 512, the cut, one field only; line 2: no fields; line 3: two.
    ASSERT_EQ(whole.found.size(), 512 + 2 + 1 + 2u);
    EXPECT_TRUE(std::is_sorted(whole.found.begin(), whole.found.end(), [](const finding& a, const finding& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    }));
    for (const std::size_t shown : {0u, 1u, 5u, 300u, 515u, 517u}) {
        SCOPED_TRACE(testing::Message() << shown << " shown");
        const checked part = check(list, cp932, shown);
        EXPECT_EQ(part.counts.findings, whole.found.size());
        EXPECT_EQ(briefs(part.found), briefs({whole.found.begin(), whole.found.begin() + static_cast<long>(shown)}));
    }
}

struct messagecase {
    const char* name;
    finding f;
    std::string message;
};

std::ostream& operator<<(std::ostream& os, const messagecase& c) { return os << c.name; }

class messagetable : public testing::TestWithParam<messagecase> {};

TEST_P(messagetable, readsso) { EXPECT_EQ(describefinding(GetParam().f, cp932), GetParam().message); }

finding makefinding(findingkind kind, int field, std::uint64_t length, std::uint64_t kept = 0, std::uint64_t crs = 0) {
    finding f;
    f.kind = kind;
    f.field = field;
    f.length = length;
    f.kept = kept;
    f.crs = crs;
    return f;
}

const messagecase messagecases[] = {
    {"cut", makefinding(findingkind::cutfield, 3, 1300, 1024),
     "field 3 is 1300 bytes; the headline keeps the first 1024 and drops 276 bytes"},
    {"cutbeforelead", makefinding(findingkind::cutfield, 1, 1025, 1023),
     "field 1 is 1025 bytes; the headline keeps the first 1023, since the 1024th begins a double-byte character, "
     "and drops 2 bytes"},
    {"onefield", makefinding(findingkind::missingfield, 1, 0),
     "the line has only 1 field: the headline has no field 3"},
    {"lostonebyte", makefinding(findingkind::lostaftercr, 0, 1),
     "a CR ends the line's text here: the headline loses the 1 byte after it, up to the line's end"},
    {"lostcrs", makefinding(findingkind::lostaftercr, 0, 12, 0, 2),
     "a CR ends the line's text here: the headline loses the 12 bytes after it, up to the line's end; they hold 2 "
     "more CRs: lines ended by CR alone are one line"},
};

INSTANTIATE_TEST_SUITE_P(findings, messagetable, testing::ValuesIn(messagecases), test::casename());

TEST(checkcodepage, knowstrailbytesof932only) {
    EXPECT_TRUE(cp932.followslead(0x40));
    EXPECT_TRUE(cp932.followslead(0xFC));
    EXPECT_FALSE(cp932.followslead(0x7F));
    EXPECT_FALSE(cp932.followslead(0xFD));
    EXPECT_FALSE(cp932.followslead(0x20));
    const checkcodepage unknown(1361, leadbytes932());
    EXPECT_TRUE(unknown.followslead(0x20));
}

TEST(findproblemsinfile, failsonalistthatcannotberead) {
    collectfindings report;
    EXPECT_FALSE(findproblemsinfile("no-such-list.txt", cp932, all, report));
    EXPECT_TRUE(report.found.empty());
}

// The encoding's marks alone: the byte-order mark's length, and where the
// first multi-byte character of a list that is all UTF-8 stands (-1: none).
struct encodingcase {
    const char* name;
    std::string list;
    std::size_t mark;
    long utf8at;
};

std::ostream& operator<<(std::ostream& os, const encodingcase& c) { return os << c.name; }

class encodingtable : public testing::TestWithParam<encodingcase> {};

TEST_P(encodingtable, detects) {
    const encodingcase& c = GetParam();
    const bytes list = loadlist(c.list);
    const auto* p = reinterpret_cast<const byte*>(list.data.get());
    EXPECT_EQ(findbyteordermark(p, list.length), c.mark);
    const byte* first = findutf8(p, p + list.length + 2);
    EXPECT_EQ(first == nullptr ? -1L : static_cast<long>(first - p), c.utf8at);
}

const encodingcase encodingcases[] = {
    {"utf8mark", "\xEF\xBB\xBF" "a", 3, 0},  // U+FEFF itself
    {"utf16littleendianmark", "\xFF\xFE" "a\0"s, 2, -1},
    {"utf16bigendianmark", "\xFE\xFF\0a"s, 2, -1},
    {"markcut", "\xEF\xBB", 0, -1},
    {"onebyte", "\xFE", 0, -1},
    {"ascii", "a\tb\tc\n", 0, -1},
    {"twobytes", "a\xC3\xA9", 0, 1},
    {"pastawordofascii", "abcdefghij\xE3\x81\x82", 0, 10},
    {"smallestafterE0", "\xE0\xA0\x80", 0, 0},
    {"overlongafterE0", "\xE0\x80\x81", 0, -1},
    {"lastbeforesurrogates", "\xED\x9F\xBF", 0, 0},
    {"surrogate", "\xED\xA0\x80", 0, -1},
    {"smallestafterF0", "\xF0\x90\x80\x80", 0, 0},
    {"overlongafterF0", "\xF0\x8F\xBF\xBF", 0, -1},
    {"largest", "\xF4\x8F\xBF\xBF", 0, 0},
    {"pastlargest", "\xF4\x90\x80\x80", 0, -1},
    {"overlongtwobytes", "\xC1\xBF", 0, -1},
    {"nofourbytelead", "\xF5\x80\x80\x80", 0, -1},
    {"shiftjis", "\x93\xFA\x8B\x4C", 0, -1},
    {"cutatzero", "\xE3\x81\0\x82"s, 0, -1},
    {"nothingreadpastzero", "\xC3\xA9\0\xFF"s, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(marks, encodingtable, testing::ValuesIn(encodingcases), test::casename());

// A list's report as the command writes it and the viewer shows it: the
// warnings up to the cap, the note of the rest, the summary, or why the
// list cannot be read.
class collectreport : public reportsink {
public:
    explicit collectreport(const std::string& path) : path_(path) {}
    void tell(const reportline& l) override { lines.push_back(formatreportline(path_, l)); }
    std::vector<std::string> lines;

private:
    const std::string path_;  // a copy: callers pass temporaries
};

std::vector<std::string> reportof(const std::string& path, const listfileops& ops = stdlistfileops) {
    collectreport out(path);
    reportlist(path, cp932, out, ops);
    return out.lines;
}

struct reportcase {
    const char* name;
    std::string list;
    std::vector<std::string> lines;  // after "LIST:"
};

std::ostream& operator<<(std::ostream& os, const reportcase& c) { return os << c.name; }

class reporttable : public testing::TestWithParam<reportcase> {};

TEST_P(reporttable, tellsthelist) {
    const reportcase& c = GetParam();
    const test::listfixture file(c.list);
    std::vector<std::string> expected;
    for (const std::string& line : c.lines) expected.push_back(file.path() + ":" + line);
    EXPECT_EQ(reportof(file.path()), expected);
}

const std::string nofields = ": warning: the line has no fields: its headline is the fixed text alone";

// `n` blank lines: a warning each, of which the first 100 are told.
constexpr std::size_t cap = 100;
reportcase blanklines(const char* name, std::size_t n) {
    reportcase c{name, std::string(n, '\n'), {}};
    for (std::size_t i = 1; i <= std::min(n, cap); ++i) c.lines.push_back(std::to_string(i) + ":1" + nofields);
    if (n == cap + 1) c.lines.push_back(" note: 1 more warning not shown");
    if (n > cap + 1) c.lines.push_back(" note: " + std::to_string(n - cap) + " more warnings not shown");
    c.lines.push_back(" " + std::to_string(n) + " lines, " + std::to_string(n) + " warnings (code page 932)");
    return c;
}

const reportcase reportcases[] = {
    {"empty", "", {" 0 lines, no warnings (code page 932)"}},
    {"clean", "a\tb\tc\n", {" 1 line, no warnings (code page 932)"}},
    {"onewarning", "a\tb\tc\nd\n",
     {"2:2: warning: the line has only 1 field: the headline has no field 3", " 2 lines, 1 warning (code page 932)"}},
    blanklines("allshown", cap),
    blanklines("onenotshown", cap + 1),
    blanklines("twonotshown", cap + 2),
};

INSTANTIATE_TEST_SUITE_P(lists, reporttable, testing::ValuesIn(reportcases), test::casename());

// The list's bytes handed over as the check read them, between its last
// warning and the summary; none where the list cannot be read.
class keepreport : public collectreport {
public:
    using collectreport::collectreport;
    void keeplist(bytes list) override {
        kept.assign(list.data.get(), list.length);
        keptafter = lines.size();
        ++handed;
    }
    std::string kept;
    std::size_t keptafter = 0;
    int handed = 0;
};

TEST(reportlist, handsoverthelistasread) {
    const std::string content = std::string("a\tb\tc\r\n\nd\x83\0e", 12);
    const test::listfixture file(content);
    keepreport out(file.path());
    reportlist(file.path(), cp932, out);
    EXPECT_EQ(out.handed, 1);
    EXPECT_EQ(out.kept, content);
    ASSERT_GE(out.lines.size(), 2u);
    EXPECT_EQ(out.keptafter, out.lines.size() - 1) << "before the summary, after the warnings";
    keepreport missing("no-such-list.txt");
    reportlist("no-such-list.txt", cp932, missing);
    EXPECT_EQ(missing.handed, 0);
}

TEST(reportlist, tellswhyalistcannotberead) {
    EXPECT_EQ(reportof("no-such-list.txt"), std::vector<std::string>{"no-such-list.txt: error: no such file"});
    EXPECT_EQ(reportof("."), std::vector<std::string>{".: error: it is a folder, not a list"});
}

// Why the check could not read a list, each reason from its own cause: the
// path itself, or a real list read through the fake file calls.
enum class placed { missing, folder, fifo, list };

struct reasoncase {
    const char* name;
    placed what;
    test::fakefilesettings how;
    unreadable why;
};

std::ostream& operator<<(std::ostream& os, const reasoncase& c) { return os << c.name; }

class reasontable : public testing::TestWithParam<reasoncase> {};

TEST_P(reasontable, tellsthereason) {
    const reasoncase& c = GetParam();
    const test::listfixture list("a\tb\tc\n");
    std::string path = list.path();
    if (c.what == placed::missing) path = "no-such-folder/no-such-list.txt";
    if (c.what == placed::folder) path = "..";
#ifndef _WIN32
    const std::string fifo = list.path() + ".fifo";
    if (c.what == placed::fifo) {
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
        path = fifo;
    }
#else
    if (c.what == placed::fifo) GTEST_SKIP() << "no FIFO on Windows";
#endif
    test::fakefilesettings how = c.how;
    how.ondisk = true;
    const std::string systemtext = c.why == unreadable::noopen ? std::strerror(EACCES) : "";
    const std::vector<std::string> told = reportof(path, test::fakelistfile::ops(how));
#ifndef _WIN32
    if (c.what == placed::fifo) unlink(fifo.c_str());
#endif
    EXPECT_EQ(told, std::vector<std::string>{path + ": error: " + describeunreadable(c.why, systemtext.c_str())});
    EXPECT_EQ(test::fakelistfile::openfiles, 0);
}

// A length the status tells that no process can hold: the read's
// allocation of its buffer fails, on a 32-bit system as on a 64-bit one.
constexpr std::uint64_t unholdable = std::numeric_limits<std::size_t>::max() - 16;

const reasoncase reasoncases[] = {
    {"missing", placed::missing, {}, unreadable::missing},
    {"folder", placed::folder, {}, unreadable::folder},
    {"fifo", placed::fifo, {}, unreadable::notregular},
    {"nobuffer", placed::list, {.length = unholdable}, unreadable::toolarge},
    {"refused", placed::list, {.opens = false}, unreadable::noopen},
    {"readshort", placed::list, {.delivers = 2}, unreadable::notreadwhole},
    {"nostatus", placed::list, {.hasstatus = false}, unreadable::notreadwhole},
};

INSTANTIATE_TEST_SUITE_P(reasons, reasontable, testing::ValuesIn(reasoncases), test::casename());

// For a list that the plug-in failed: where it opens, the memory probe
// tells a buffer too large for memory from a read that failed, asked for
// the list's length and its two zero bytes.
std::uint64_t probed = 0;

TEST(lookuplist, probesmemoryforalistthatopens) {
    const test::listfixture list("a\tb\tc\n");
    probed = 0;
    EXPECT_EQ(lookuplist(list.path(), [](std::uint64_t bytes) { return probed = bytes, false; }).why,
              unreadable::toolarge);
    EXPECT_EQ(probed, 8u);
    EXPECT_EQ(lookuplist(list.path(), [](std::uint64_t bytes) { return probed = bytes, true; }).why,
              unreadable::notreadwhole);
    probed = 0;
    EXPECT_EQ(lookuplist("no-such-list.txt", [](std::uint64_t bytes) { return probed = bytes, false; }).why,
              unreadable::missing);
    EXPECT_EQ(probed, 0u);
}

#ifdef _WIN32
// The system's own names for what is no file: devices, whatever the folder
// says of them.
TEST(lookuplist, tellsdevicesnotregular) {
    for (const char* device : {"CON", "NUL.txt", "CONIN$"}) {
        EXPECT_EQ(whyunreadable(device, nullptr), describeunreadable(unreadable::notregular)) << device;
        EXPECT_EQ(reportof(device), std::vector<std::string>{std::string(device) + ": error: " +
                                                             describeunreadable(unreadable::notregular)})
            << device;
    }
}

// Names whose last byte is 0x5C, the trail byte of 表 and ソ in code page
// 932: a folder, and a list that another process holds open with no
// sharing. Their bytes name them only under 932.
TEST(lookuplist, looksupnamesendingintrailbyte5c) {
    if (GetACP() != 932) GTEST_SKIP() << "for code page 932 only, not " << GetACP();
    // 一覧表, ソ, 能, 十.
    for (const char* folder : {"\x88\xea\x97\x97\x95\x5c", "\x83\x5c", "\x94\x5c", "\x8f\x5c"}) {
        ASSERT_TRUE(CreateDirectoryA(folder, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        EXPECT_EQ(reportof(folder),
                  std::vector<std::string>{std::string(folder) + ": error: it is a folder, not a list"});
        RemoveDirectoryA(folder);
    }
    const char* locked = "\x83\x8a\x83\x58\x83\x67\x95\x5c";  // リスト表
    HANDLE held = CreateFileA(locked, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const listreason reason = lookuplist(locked, nullptr);
    char sharing[512] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_SHARING_VIOLATION, 0,
                   sharing, sizeof sharing, nullptr);
    const std::vector<std::string> told = reportof(locked);
    CloseHandle(held);
    EXPECT_EQ(reason.why, unreadable::noopen);
    // The system's sentence, less its line end and full stop.
    ASSERT_FALSE(reason.systemtext.empty());
    EXPECT_EQ(std::string(sharing).rfind(reason.systemtext, 0), 0u) << reason.systemtext;
    EXPECT_LT(reason.systemtext.size() + 2, std::strlen(sharing)) << reason.systemtext;
    EXPECT_EQ(told, std::vector<std::string>{std::string(locked) + ": error: cannot open it: " + reason.systemtext});
}
#endif

// The check's own read of a list that another program changes before it:
// the list's status after the read must be what it was at the open, as for
// the conversion. The one-byte list was written long ago, so a change now
// moves its time on even within the system's coarse clock tick.
struct checkchange {
    const char* name;
    void (*change)(const std::string& path);
    bool fails;
};

std::ostream& operator<<(std::ostream& os, const checkchange& c) { return os << c.name; }

void writebytes(const std::string& path, const std::string& content, std::ios::openmode mode) {
    std::ofstream(path, std::ios::binary | mode).write(content.data(), static_cast<std::streamsize>(content.size()));
}

class changingcheck : public testing::TestWithParam<checkchange> {};

TEST_P(changingcheck, failsthecheck) {
    const checkchange& c = GetParam();
    // A name of its own: this program's two runs, one per scan, share the
    // folder and may run at once.
    const test::listfixture list("a");
    static std::string changedpath;
    changedpath = list.path();
    std::filesystem::last_write_time(changedpath,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    static void (*pending)(const std::string&) = nullptr;
    pending = c.change;
    const listfileops ops = test::fakelistfile::ops({.ondisk = true, .beforeread = [](int read) {
                                                         if (read == 1 && pending != nullptr) pending(changedpath);
                                                     }});
    const std::vector<std::string> told = reportof(changedpath, ops);
    EXPECT_EQ(test::fakelistfile::reads, 1);
    EXPECT_EQ(test::fakelistfile::openfiles, 0);
    if (c.fails) {
        EXPECT_EQ(told, std::vector<std::string>{changedpath +
                                                 ": error: cannot read it in full, or it changed while it was read"});
    } else {
        EXPECT_EQ(told, (std::vector<std::string>{
                            changedpath + ":1:2: warning: the line has only 1 field: the headline has no field 3",
                            changedpath + ": 1 line, 1 warning (code page 932)"}));
    }
}

const checkchange checkchanges[] = {
    {"untouched", nullptr, false},
    {"cuttozerothenrefilled",
     [](const std::string& path) {
         std::filesystem::resize_file(path, 0);
         std::filesystem::resize_file(path, 1);
     },
     true},
    {"rewritten", [](const std::string& path) { writebytes(path, "b", std::ios::trunc); }, true},
    {"grown", [](const std::string& path) { writebytes(path, "\tb", std::ios::app); }, true},
};

INSTANTIATE_TEST_SUITE_P(changes, changingcheck, testing::ValuesIn(checkchanges), test::casename());

// The headline text made from the lines' fields as the check reports them.
class collectlines : public findingsink {
public:
    void addfinding(const finding&) override {}
    bool wantslines() const override { return true; }
    void addline(std::string_view first, std::string_view third) override {
        text += headlineline(first, third);
        ++lines;
    }
    std::string text;
    std::uint64_t lines = 0;
};

void expectagreement(const std::string& content) {
    for (const checkcodepage* page : {&cp932, &cp1252}) {
        SCOPED_TRACE(testing::Message() << "code page " << page->number());
        collectlines report;
        const checkcounts counts = findproblems(loadlist(content), *page, all, report);
        const auto text = formatlist(loadlist(content), page->lead());
        ASSERT_TRUE(text);
        EXPECT_TRUE(report.text == std::string(text->data.get(), text->length)) << "the check's fields differ";
        EXPECT_EQ(counts.lines, report.lines);
    }
}

TEST(agreement, overthefuzzcorpus) {
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(HEADLINE_FUZZ_CORPUS)) {
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        expectagreement(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        ++inputs;
    }
    EXPECT_GT(inputs, 0) << "no corpus in " << HEADLINE_FUZZ_CORPUS;
}

TEST(agreement, overgeneratedlists) {
    using bench::listkind;
    const bench::listshape shapes[] = {
        {"realistic", listkind::realistic, 1 << 20},
        {"blank", listkind::blank, 1 << 16},
        {"longfields", listkind::longfields, 2 << 20},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        expectagreement(bench::makelist(shape));
    }
}

}  // namespace
}  // namespace headline
