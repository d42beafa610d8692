// The conversion on small lists: one table of lists and the text they give,
// then the ways it fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "convertlist.h"
#include "countingnew.h"
#include "fakelistfile.h"
#include "fixture.h"
#include "listreader.h"
#include "loadedlist.h"

namespace headline {
namespace {

using test::headlineline;
using test::listfixture;
using namespace std::string_literals;

enum class leadset { cp932, none };

leadbyteset makeset(leadset which) { return which == leadset::cp932 ? leadbytes932() : leadbyteset(); }

std::optional<std::string> convert(const std::string& path, const leadbyteset& lead,
                                   const listfileops& ops = stdlistfileops) {
    auto text = convertlist(test::pathtext(path), lead, newallocator, ops);
    if (!text) return std::nullopt;
    EXPECT_EQ(text->data[text->length], '\0') << "the text is followed by a zero byte";
    return std::string(text->data.get(), text->length);
}

using test::loadlist;

struct formatcase {
    const char* name;
    std::string list;
    leadset lead;
    std::string text;
};

std::ostream& operator<<(std::ostream& os, const formatcase& c) { return os << c.name; }

class formattable : public testing::TestWithParam<formatcase> {};

TEST_P(formattable, givestext) {
    const formatcase& c = GetParam();
    const listfixture file(c.list);
    const long before = test::liveallocations();
    EXPECT_EQ(convert(file.path(), makeset(c.lead)), c.text);
    EXPECT_EQ(test::liveallocations(), before);
}

const std::string x1023(1023, 'x');
const std::string x1024(1024, 'x');

std::string repeated(const std::string& part, int times) {
    std::string whole;
    for (int i = 0; i < times; ++i) whole += part;
    return whole;
}
const std::string leads(2000, '\x81');  // all lead bytes: characters 81 81

const formatcase formatcases[] = {
    {"empty", "", leadset::cp932, ""},
    {"singlelf", "\n", leadset::cp932, headlineline("", "")},
    {"fourfields", "a\tb\tc\td", leadset::cp932, headlineline("a", "c")},
    {"tabruns", "\t\ta\t\tb\tc\t", leadset::cp932, headlineline("a", "c")},
    {"onefield", "a\n", leadset::cp932, headlineline("a", "")},
    {"twofields", "a\tb\n", leadset::cp932, headlineline("a", "")},
    {"lfandcrlf", "a\tb\tc\r\nd\te\tf\n", leadset::cp932, headlineline("a", "c") + headlineline("d", "f")},
    {"crcutsline", "a\tb\rx\tc\n", leadset::cp932, headlineline("a", "")},
    {"cronlyisoneline", "a\tb\tc\rd\te\tf\r", leadset::cp932, headlineline("a", "c")},
    {"blankandtablines", "a\tb\tc\n\n\t\t\r\nd\te\tf", leadset::cp932,
     headlineline("a", "c") + headlineline("", "") + headlineline("", "") + headlineline("d", "f")},
    {"crlfblankline", "a\tb\tc\r\n\r\nd\te\tf\r\n", leadset::cp932,
     headlineline("a", "c") + headlineline("", "") + headlineline("d", "f")},
    {"finallfaddsnoline", "a\tb\tc\n", leadset::cp932, headlineline("a", "c")},
    {"nulendslist", "a\tb\tc\nd\t\0e\tf\ng\th\ti\n"s, leadset::cp932,
     headlineline("a", "c") + headlineline("d", "")},
    {"nulfirst", "\0a\tb\tc\n"s, leadset::cp932, ""},
    // 82 A0 is U+3041; 81 09 is a (broken) character whose trail byte is a TAB.
    {"tabaftercp932lead", "\x82\xA0\x81\tb\tc\td", leadset::cp932, headlineline("\x82\xA0\x81\tb", "d")},
    {"tabaftersinglebyte", "\x82\xA0\x81\tb\tc\td", leadset::none, headlineline("\x82\xA0\x81", "c")},
    {"trailbyteislead", "\x81\x81\tb\tc", leadset::cp932, headlineline("\x81\x81", "c")},
    {"loneleadendsfield", "a\tb\tc\x81\r\n", leadset::cp932, headlineline("a", "c\x81")},
    {"loneleadisnofield", "a\tb\t\x81\n", leadset::cp932, headlineline("a", "")},
    {"loneleadsinglebyte", "a\tb\t\x81\n", leadset::none, headlineline("a", "\x81")},
    {"longfieldscut", x1024 + "yz\tb\t" + x1024 + "w", leadset::cp932, headlineline(x1024, x1024)},
    {"cutbeforelead", x1023 + "\x82\xA0" + "z\tb\tc", leadset::cp932, headlineline(x1023, "c")},
    {"cutsinglebyte", x1023 + "\x82\xA0" + "z\tb\tc", leadset::none, headlineline(x1023 + "\x82", "c")},
    {"cutaftertrail", leads, leadset::cp932, headlineline(leads.substr(0, 1024), "")},
    {"cutoddleadrun", "x" + leads, leadset::cp932, headlineline("x" + leads.substr(0, 1022), "")},
    {"exactly1024", "a\tb\t" + x1023 + "\x81", leadset::cp932, headlineline("a", x1023 + "\x81")},
    // U+65E5 U+8A18 (nikki) and a URL, as update lists carry them.
    {"shiftjisline", "\x93\xfa\x8b\x4c\thttp://example.jp/\t\x93\xfa\x8b\x4c\t2026/12/14\r\n", leadset::cp932,
     headlineline("\x93\xfa\x8b\x4c", "\x93\xfa\x8b\x4c")},
    // Bytes below 0E other than TAB, LF and CR are text, however the scan
    // meets them.
    {"controlbytesaretext", "a\x01\x02\x03\x04\x05\x06\x07\x08\tb\t\x0b\x0c" "c\x0e\x7f\n", leadset::cp932,
     headlineline("a\x01\x02\x03\x04\x05\x06\x07\x08", "\x0b\x0c" "c\x0e\x7f")},
    // The first line's text (14 bytes) is one byte longer than the line:
    // written over the list, it would take the next line's first byte.
    {"textonelongerthanline", "a\t12345678\tc\nd\te\tf\n", leadset::cp932, headlineline("a", "c") + headlineline("d", "f")},
    // Likewise a blank line's: 11 bytes are free before the next line.
    {"blanktextonelongerthanroom", "a\t" + std::string(19, 'u') + "\tc\n\nd\te\tf\n", leadset::cp932,
     headlineline("a", "c") + headlineline("", "") + headlineline("d", "f")},
    // Eight blank lines' text (96 bytes), taken at once, would take the
    // next line's first byte: 95 bytes are free before it.
    {"blankblockonelongerthanroom", "a\t" + std::string(96, 'u') + "\tc\n" + std::string(8, '\n') + "d\te\tf\n",
     leadset::cp932, headlineline("a", "c") + repeated(headlineline("", ""), 8) + headlineline("d", "f")},
    // Short fields are copied as whole blocks of 32 bytes: the first line's
    // text leaves 18 bytes free, too few for them, before the second line.
    {"blockcopiesstayclear", "x\t" + std::string(30, 's') + "\tz\na\tb\tc\n" + repeated("d\te\tf\n", 8), leadset::cp932,
     headlineline("x", "z") + headlineline("a", "c") + repeated(headlineline("d", "f"), 8)},
    // Each line's text is as long as the line, so the last line's starts
    // where the line does, 31 bytes before the list's end. Read in pieces,
    // that line lies in a window of its own, clear of the text, but a block
    // copy of its first field would pass the end of the list's buffer,
    // where the text is.
    {"blockcopiesstayinthelistsbuffer", repeated("a\t123456789\tc\n", 4) + "a\t" + std::string(28, 'u') + "\n",
     leadset::cp932, repeated(headlineline("a", "c"), 4) + headlineline("a", "")},
    // Text that outgrows the list moves to a buffer of its own, sized from
    // a bound that stops at the zero byte; the last line's short field is
    // still copied as a block, as the list has bytes past it.
    {"outgrowsthenzeroends", "\n\n\n\na\tb\tc\0"s + std::string(40, 'j'), leadset::cp932,
     repeated(headlineline("", ""), 4) + headlineline("a", "c")},
    // In pieces of 32 bytes: the second line is cut twice in the window, so
    // the rest of the list is read into the list's buffer, where the text
    // has not reached the line's start. Its TAB follows two lead bytes; a
    // lead byte before them would make it the trail byte of a character.
    {"leadrunafterwindow", "a\t" + std::string(20, 'u') + "\tc\n\x81\x81\tb\t" + std::string(40, 'c') + "\n",
     leadset::cp932, headlineline("a", "c") + headlineline("\x81\x81", std::string(40, 'c'))},
    // A zero byte right after the stop that ends the third field's tail
    // ends the list: the LF after it and the line after that are no part of
    // it. A split that passed the zero byte would convert that line where
    // the second field is long (7 bytes or more: the text fits its bound)
    // and fail where it is short.
    {"zeroaftertailtab", "a\t" + std::string(19, 'u') + "\tc\t\0\ng\th\ti\n"s, leadset::cp932, headlineline("a", "c")},
    {"zeroaftertailcr", "a\tb\tc\r\0\ng\th\ti\n"s, leadset::cp932, headlineline("a", "c")},
    // The text is written over the list while it fits there: the first line
    // leaves room for two blank lines, the third blank line moves it out.
    {"fitsthenmovesout", "a\t" + std::string(40, 'u') + "\tc\n\n\n\n\n\nd\te\tf", leadset::cp932,
     headlineline("a", "c") + headlineline("", "") + headlineline("", "") + headlineline("", "") +
         headlineline("", "") + headlineline("", "") + headlineline("d", "f")},
};

INSTANTIATE_TEST_SUITE_P(lists, formattable, testing::ValuesIn(formatcases), test::casename());

// The sizes of piece to read a list of `size` bytes in: every small one,
// and those around the list's own size.
std::vector<std::size_t> piecesizes(std::size_t size) {
    std::vector<std::size_t> pieces;
    for (std::size_t piece = 1; piece <= 70; ++piece) pieces.push_back(piece);
    for (std::size_t piece : {size / 2, size - 1, size, size + 1})
        if (piece > 70) pieces.push_back(piece);
    return pieces;
}

// operator new, its buffers filled with lead bytes of code page 932, so
// that a conversion that reads a byte it never wrote, and takes it for a
// list's LF, fails.
void* allocatefilled(std::size_t size) noexcept {
    void* p = ::operator new(size, std::nothrow);
    if (p != nullptr) std::memset(p, 0x81, size);
    return p;
}
void* keepfilled(void* p, std::size_t) noexcept { return p; }
void releasefilled(void* p) noexcept { ::operator delete(p); }
constexpr textallocator filledallocator = {allocatefilled, keepfilled, releasefilled};

std::optional<std::string> convertinpieces(const std::string& list, const leadbyteset& lead, std::size_t piece,
                                           std::size_t delivers = SIZE_MAX) {
    const auto text = convertlist(test::pathtext("in memory"), lead, filledallocator,
                                  test::fakelistfile::ops({.delivers = delivers}, list), piece);
    if (!text) return std::nullopt;
    return std::string(text->data.get(), text->length);
}

// Read and formatted a piece at a time, the list gives the same text,
// wherever the pieces end: in a line, a field, a character, a CR LF, a run
// of blank lines or of lead bytes.
TEST_P(formattable, samereadinpieces) {
    const formatcase& c = GetParam();
    for (std::size_t piece : piecesizes(c.list.size()))
        EXPECT_EQ(convertinpieces(c.list, makeset(c.lead), piece), c.text) << "pieces of " << piece;
}

TEST(formatlist, textlengthis12perlineplusfields) {
    const listfixture file("ab\tz\tcde\n\nfgh\n");
    const auto text = convert(file.path(), leadbytes932());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->size(), 3 * fixedlinelength + 2 + 3 + 3);
}

TEST(formatlist, failswhentextwouldpassthelimit) {
    const std::string content = "a\tb\tc\nd\te\tf\n";
    const auto load = [&] { return loadlist(content); };
    const long before = test::liveallocations();
    const std::size_t exact = 2 * (fixedlinelength + 2);
    EXPECT_FALSE(formatlist(load(), leadbytes932(), exact - 1));
    EXPECT_EQ(test::liveallocations(), before);
    const auto text = formatlist(load(), leadbytes932(), exact);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->length, exact);
}

// Text in place is bounded by the list's length, not tested against the
// limit, where the list is no longer than the limit. Here the text ends at
// the list's end, never moving out: a limit of the list's length holds it,
// one less does not.
TEST(formatlist, textthatfillsthelistmeetsthelimitatthelistslength) {
    const std::string x100(100, 'x');
    const std::string content = x100 + "\tb\tc\t" + std::string(51, 'd') + "\n\n\n\n\n";
    std::string expected = headlineline(x100, "c");
    for (int blank = 0; blank < 4; ++blank) expected += headlineline("", "");
    ASSERT_EQ(expected.size(), content.size());
    const auto load = [&] { return loadlist(content); };
    const long before = test::liveallocations();
    EXPECT_FALSE(formatlist(load(), leadbytes932(), content.size() - 1));
    EXPECT_EQ(test::liveallocations(), before);
    const auto text = formatlist(load(), leadbytes932(), content.size());
    ASSERT_TRUE(text);
    EXPECT_EQ(std::string(text->data.get(), text->length), expected);
}

// The list is scanned in blocks of bytes; lines and separators fall on
// every position of a block, and fields end near the end of the list. A
// CR LF after a fourth field is passed in one step where both lie in one
// block.
TEST(formatlist, stopsanywhereinablock) {
    for (std::size_t k = 0; k < 300; ++k) {
        SCOPED_TRACE(testing::Message() << "shifted by " << k);
        const std::string x(k + 1, 'x');
        // 81 09 is a character whose trail byte is a TAB.
        const listfixture lines(x + "\tb\tc\r\n\x81\ty\tz\tw\ng\th\ti\tj\r\nd\te\tf");
        EXPECT_EQ(convert(lines.path(), leadbytes932()), headlineline(x, "c") + headlineline("\x81\ty", "w") +
                                                             headlineline("g", "i") + headlineline("d", "f"));
        const listfixture blanks(std::string(k, '\n') + "a\tb\tc" + x + "\n\n\n");
        std::string blanktext;
        for (std::size_t i = 0; i < k; ++i) blanktext += headlineline("", "");
        EXPECT_EQ(convert(blanks.path(), leadbytes932()),
                  blanktext + headlineline("a", "c" + x) + headlineline("", "") + headlineline("", ""));
    }
}

// Long fields are passed a stride of 64 bytes or more per test while none
// of their bytes is below 0E (0E, 7F, 80 and FF among them, at the edges
// of the test by saturating addition). What ends a quiet run falls after
// every length of it up to past a KiB, from two places in a block: a stop
// (a lone CR with quiet bytes after it, which no other stop shares a
// stride with), the list's end, or bytes below 0E that stop nothing;
// whole, and in pieces that end within the strides.
TEST(formatlist, stopsafterquietrunsofeverylength) {
    const std::string quiet = "x\x0e\x7f\x80\xff" "abc";
    const std::string x300(300, 'x');  // another quiet run after a lone CR, or after bytes that stop nothing
    const struct {
        std::string after;
        std::string text;
    } ends[] = {
        {"\tc\td\ne\tf\tg", headlineline("a", "c") + headlineline("e", "g")},
        {"\r\ne\tf\tg", headlineline("a", "") + headlineline("e", "g")},
        {"\r" + x300 + "\tc\n", headlineline("a", "")},
        {"\n", headlineline("a", "")},
        {"", headlineline("a", "")},
        {"\x0c\x01\x0b" + x300 + "\tc\n", headlineline("a", "c")},
        {"\0e\tf\tg\n"s, headlineline("a", "")},
    };
    for (const std::string& start : {"a\t"s, "\t\ta\t" + std::string(29, '\t')}) {
        for (std::size_t n = 1; n <= 1100; ++n) {
            std::string run;
            for (std::size_t i = 0; i < n; ++i) run += quiet[i % quiet.size()];
            for (const auto& end : ends) {
                SCOPED_TRACE(testing::Message() << n << " quiet bytes after " << start.size() << ", then "
                                                << testing::PrintToString(end.after));
                const std::string list = start + run + end.after;
                const auto text = formatlist(loadlist(list), leadbyteset());
                ASSERT_TRUE(text);
                EXPECT_EQ(std::string(text->data.get(), text->length), end.text);
                if (n % 61 != 0) continue;
                for (std::size_t piece : {7u, 100u, 300u})
                    EXPECT_EQ(convertinpieces(list, leadbyteset(), piece), end.text) << "pieces of " << piece;
            }
        }
    }
}

// Lead byte sets by their runs of values: the scan tests one or two runs
// at once and counts more one byte at a time.
struct runsetcase {
    const char* name;
    std::vector<unsigned char> ranges;   // as fromranges takes them
    int runs;                            // what runcount() gives
    std::vector<unsigned char> inside;   // the ends of each range, highest first (for none, a byte)
    std::vector<unsigned char> outside;  // the bytes just outside each range
};

std::ostream& operator<<(std::ostream& os, const runsetcase& c) { return os << c.name; }

class leadruns : public testing::TestWithParam<runsetcase> {};

// A TAB is a separator exactly when an even run of lead bytes ends right
// before it: runs (of the ends of the set's ranges in turn) of every length
// up to past the 16 bytes tested at once, after every number of other bytes
// (letters, or the bytes just outside the ranges in turn, which a range
// test one value too wide would count), on the list's first line (little
// or nothing before the run) and on a later one.
TEST_P(leadruns, tabafterleadrunofeverylength) {
    const runsetcase& c = GetParam();
    const auto set = leadbyteset::fromranges(c.ranges.data(), c.ranges.size());
    ASSERT_EQ(set.runcount(), c.runs);
    for (const unsigned char b : c.inside) ASSERT_EQ(set.contains(b), c.runs != 0) << int{b};
    for (const unsigned char b : c.outside) ASSERT_FALSE(set.contains(b)) << int{b};
    const std::vector<unsigned char> letter{'x'};
    for (const auto* others : {&letter, &c.outside}) {
        for (std::size_t k = 0; k <= 40; ++k) {
            for (std::size_t m = 0; m <= 20; ++m) {
                SCOPED_TRACE(testing::Message() << k << " lead bytes after " << m << " others, from "
                                                << int{others->front()});
                std::string field;
                for (std::size_t i = 0; i < m; ++i) field += static_cast<char>((*others)[i % others->size()]);
                for (std::size_t i = 0; i < k; ++i) field += static_cast<char>(c.inside[i % c.inside.size()]);
                const std::string line = field + "\tb\tc\n";
                std::string expected;
                if (c.runs != 0 && k % 2 == 1)
                    expected = headlineline(field + "\tb", "");  // the TAB is the run's last trail byte
                else if (field.empty())
                    expected = headlineline("b", "");  // a TAB before any text separates nothing
                else
                    expected = headlineline(field, "c");
                const auto text = formatlist(loadlist(line + line), set);
                ASSERT_TRUE(text);
                EXPECT_EQ(std::string(text->data.get(), text->length), expected + expected);
            }
        }
    }
}

const runsetcase runsetcases[] = {
    {"cp932", {0x81, 0x9F, 0xE0, 0xFC}, 2, {0xFC, 0x81, 0x9F, 0xE0}, {0x80, 0xA0, 0xDF, 0xFD}},
    {"onerun", {0x81, 0xFE}, 1, {0xFE, 0x81}, {0x80, 0xFF}},
    {"runtoFF", {0x81, 0xFF}, 1, {0xFF, 0x81}, {0x80}},
    // more values than the scan's test by addition takes
    {"widerun", {0x79, 0xFF}, 1, {0xFF, 0x79}, {0x78}},
    {"threeruns",
     {0x81, 0x84, 0x88, 0x90, 0xE0, 0xE1},
     -1,
     {0xE1, 0x81, 0x84, 0x88, 0x90, 0xE0},
     {0x80, 0x85, 0x87, 0x91, 0xDF, 0xE2}},
    {"none", {}, 0, {0x81}, {0x80, 0xFF}},
};

INSTANTIATE_TEST_SUITE_P(sets, leadruns, testing::ValuesIn(runsetcases), test::casename());

// The output is sized from a bound that counts a long line only up to two
// cut fields: fields anywhere in long lines must still fit, exactly.
TEST(formatlist, longlinesfitthebound) {
    const std::string tabs(3000, '\t');
    const std::string x3000(3000, 'x');
    const std::string lines[] = {
        x3000 + "\t" + x3000 + "\t" + x3000 + "\n",
        tabs + x3000 + tabs + "b" + tabs + x3000 + tabs + "\n",
        "a\t" + x3000 + "\tc\n",
        "\n",
        x3000 + "\r" + x3000 + "\n",
    };
    std::string content;
    std::string expected;
    for (int repeat = 0; repeat < 3; ++repeat) {
        content += lines[0] + lines[1] + lines[2] + lines[3] + lines[4];
        expected += headlineline(x1024, x1024) + headlineline(x1024, x1024) + headlineline("a", "c") +
                    headlineline("", "") + headlineline(x1024, "");
    }
    const auto load = [&] { return loadlist(content); };
    const auto text = formatlist(load(), leadbytes932(), expected.size());
    ASSERT_TRUE(text);
    EXPECT_EQ(std::string(text->data.get(), text->length), expected);
    EXPECT_FALSE(formatlist(load(), leadbytes932(), expected.size() - 1));
}

// A list of many pieces, read in pieces of many sizes: the text of the
// whole list, whether it stays in the list's buffer or outgrows it.
TEST(convertlist, pieceslikethewholelist) {
    std::string content;
    for (int i = 0; i < 200; ++i) {
        const std::string title(static_cast<std::size_t>(i % 9) * 2, '\x82');  // 82 82: U+3061, repeated
        content += "\x93\xfa" + title + "\thttp://example.jp/" + std::to_string(i) + "/\t\x81\t" + title + "\t2026\r\n";
        if (i % 50 == 7) content += std::string(3000, 'x') + "\t" + x1024 + "\tz\n";
        if (i % 40 == 3) content += "\n\n\t\t\r\n";
    }
    for (const std::string& list : {content, content + std::string(5000, '\n')}) {
        const auto whole = formatlist(loadlist(list), leadbytes932());
        ASSERT_TRUE(whole);
        const std::string expected(whole->data.get(), whole->length);
        for (std::size_t piece : {1u, 2u, 5u, 64u, 100u, 999u, 4096u, 16000u})
            EXPECT_EQ(convertinpieces(list, leadbytes932(), piece), expected) << "pieces of " << piece;
    }
}

// A line longer than a piece, or text that outgrows the list, has the rest
// of the list read at once: no line is split again piece after piece.
TEST(convertlist, readstherestatonce) {
    const std::string longline = "a\tb\t" + std::string(100000, 'c') + "\n";
    const std::string fitting = "x\t" + std::string(20, 'y') + "\tz\n";  // its text fits in its place
    EXPECT_EQ(convertinpieces(fitting + longline, leadbytes932(), 16),
              headlineline("x", "z") + headlineline("a", std::string(1024, 'c')));
    EXPECT_LE(test::fakelistfile::reads, 4);  // three pieces, then the rest
    EXPECT_EQ(convertinpieces(std::string(1000, '\n'), leadbytes932(), 16)->size(), 1000 * fixedlinelength);
    EXPECT_EQ(test::fakelistfile::reads, 2);
}

// A read that comes up short in a later piece fails the conversion, with
// nothing left allocated, wherever it stops: even past a zero byte, after
// which no line is needed, and where blank lines have outgrown the list.
struct shortcase {
    const char* name;
    std::string list;
    std::size_t piece;
};

TEST(convertlist, shortpiecefails) {
    const shortcase cases[] = {
        {"lines", "a\tb\tc\nd\te\tf\n\n\ng\th\ti\n", 4},
        {"zerobyte", "a\tb\tc\nd\0e\tf\n\n\ng\th\ti\n"s, 4},
        // Its first line's text fits in the line, so the zero byte is met
        // while the rest is still to be read.
        {"zerobyteaftertextthatfits", "a\t" + std::string(20, 'u') + "\tc\n\0"s + repeated("x\ty\tz\n", 8), 32},
        {"blanklinesoutgrow", std::string(40, '\n') + "a\tb\tc\n", 4},
        // Lines shorter than a piece whose text fits: every piece is read
        // into the window, the last one too, and that is where it stops.
        {"windowlastpiece", repeated("x\t" + std::string(20, 'y') + "\tz\n", 4), 32},
    };
    for (const shortcase& c : cases) {
        ASSERT_TRUE(convertinpieces(c.list, leadbytes932(), c.piece)) << c.name;
        for (std::size_t delivers = 0; delivers < c.list.size(); ++delivers) {
            const long before = test::liveallocations();
            EXPECT_FALSE(convertinpieces(c.list, leadbytes932(), c.piece, delivers))
                << c.name << ": " << delivers << " bytes delivered";
            EXPECT_EQ(test::liveallocations(), before);
        }
    }
}

struct iocase {
    const char* name;
    bool opens;
    bool haslength;
    std::uint64_t length;
    std::size_t delivers;
};

class iofailures : public testing::TestWithParam<iocase> {};

TEST_P(iofailures, failcleanly) {
    const iocase& c = GetParam();
    const test::fakelistfile::settings how{
        .opens = c.opens, .hasstatus = c.haslength, .length = c.length, .fill = 'a', .delivers = c.delivers};
    const long before = test::liveallocations();
    EXPECT_FALSE(convert("any", leadbytes932(), test::fakelistfile::ops(how)));
    EXPECT_EQ(test::liveallocations(), before);
    EXPECT_EQ(test::fakelistfile::openfiles, 0);
    // readlist by itself, as the check reads a list.
    EXPECT_FALSE(readlist(test::pathtext("any"), newallocator, test::fakelistfile::ops(how)));
    EXPECT_EQ(test::liveallocations(), before);
    EXPECT_EQ(test::fakelistfile::openfiles, 0);
}

const iocase iocases[] = {
    {"openfails", false, true, 10, 10},
    {"nolength", true, false, 10, 10},
    {"shortread", true, true, 10, 9},
    {"emptyread", true, true, 10, 0},
    {"lengthplustwooverflows", true, true, UINT64_MAX - 1, 0},
    {"lengthtoobigtoallocate", true, true, UINT64_MAX / 4, 0},
};

INSTANTIATE_TEST_SUITE_P(io, iofailures, testing::ValuesIn(iocases), test::casename());

TEST(convertlist, textpast32bitlengthfails) {
    // Blank lines give 12 bytes of text each: this many give 2^31 + 4 bytes,
    // one more than the host's 32-bit length can carry. A 32-bit process
    // runs out of memory first; either way the conversion fails cleanly.
    constexpr std::size_t lines = (std::size_t{1} << 31) / fixedlinelength + 1;
    static_assert(lines * fixedlinelength > maxtextlength && (lines - 1) * fixedlinelength <= maxtextlength);
    const listfileops blanklines = test::fakelistfile::ops({.length = lines, .fill = '\n'});
    const long before = test::liveallocations();
    EXPECT_FALSE(convertlist(test::pathtext("any"), leadbytes932(), newallocator, blanklines));
    EXPECT_EQ(test::liveallocations(), before);
}

TEST(readlist, fakefilereadsinfull) {
    EXPECT_EQ(convert("any", leadbytes932(), test::fakelistfile::ops({.length = 3, .fill = 'a'})),
              headlineline("aaa", ""));
    EXPECT_EQ(test::fakelistfile::openfiles, 0);
}

TEST(readlist, keepsbytesasstored) {
    const std::string content = "a\r\nb\0\xff"s;
    const listfixture file(content);
    const auto list = readlist(test::pathtext(file.path()));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->length, content.size());
    EXPECT_EQ(std::string(list->data.get(), list->length), content);
    EXPECT_EQ(list->data[6], '\0');
    EXPECT_EQ(list->data[7], '\0');
}

TEST(convertlist, failsonpathsthatarenolist) {
    const long before = test::liveallocations();
    EXPECT_FALSE(convert("no-such-list.txt", leadbytes932()));
    EXPECT_FALSE(convert("", leadbytes932()));
    EXPECT_FALSE(convert(".", leadbytes932()));
    EXPECT_EQ(test::liveallocations(), before);
}

TEST(convertlist, failswhenmemoryrunsout) {
    const listfixture file("a\tb\tc\n");
    for (long nth = 1; nth <= 3; ++nth) {
        const long before = test::liveallocations();
        {
            bytes path = test::pathtext(file.path());
            test::failallocation(nth, false);
            const auto text = convertlist(std::move(path), leadbytes932());
            const bool failed = test::allocationfailed();
            test::failallocation(0, false);
            if (failed) {
                EXPECT_FALSE(text) << "allocation " << nth;
            } else {
                ASSERT_TRUE(text);
                EXPECT_EQ(std::string(text->data.get(), text->length), headlineline("a", "c"));
            }
        }
        EXPECT_EQ(test::liveallocations(), before) << "allocation " << nth;
    }
}

// Buffers from an allocator that keeps their sizes, fails the nth
// allocation on purpose, and cuts a buffer where it lies, moves it to a
// buffer of the new size, or cannot cut it.
enum class shrinkmode { inplace, moves, fails };

struct trackingallocator {
    static inline std::map<void*, std::size_t> live;
    static inline long allocations = 0;
    static inline long failat = 0;  // 0: none fails
    static inline shrinkmode mode = shrinkmode::inplace;
    static constexpr unsigned char unused = 0xA5;  // what new buffers are filled with

    static void reset(shrinkmode m, long nth) {
        live.clear();
        allocations = 0;
        failat = nth;
        mode = m;
    }
    static void* allocate(std::size_t size) noexcept {
        if (++allocations == failat) return nullptr;
        void* p = std::malloc(size);
        if (p != nullptr) live[p] = size;
        if (p != nullptr) std::memset(p, unused, size);
        return p;
    }
    static void* shrink(void* p, std::size_t size) noexcept {
        if (mode == shrinkmode::fails) return nullptr;
        if (mode == shrinkmode::inplace) {
            live[p] = size;
            return p;
        }
        void* q = std::malloc(size);
        if (q == nullptr) return nullptr;
        std::memcpy(q, p, size);
        release(p);
        live[q] = size;
        return q;
    }
    static void release(void* p) noexcept {
        live.erase(p);
        std::free(p);
    }
};

constexpr textallocator tracking = {trackingallocator::allocate, trackingallocator::shrink, trackingallocator::release};

struct buffercase {
    const char* name;
    std::string list;
    shrinkmode mode;
    long allocations;  // the path's, the list's, ...
};

std::ostream& operator<<(std::ostream& os, const buffercase& c) { return os << c.name; }

class textbuffers : public testing::TestWithParam<buffercase> {};

// The text ends in a buffer of exactly its length + 1 bytes: the list's or
// the second one, cut, or else a copy; every failed allocation fails the
// conversion and leaves nothing allocated.
TEST_P(textbuffers, textendsinabufferofitsownsize) {
    const buffercase& c = GetParam();
    const listfixture file(c.list);
    std::string expected;
    {
        const auto text = convert(file.path(), leadbytes932());
        ASSERT_TRUE(text);
        expected = *text;
    }
    trackingallocator::reset(c.mode, 0);
    {
        const auto text = convertlist(test::pathtext(file.path(), tracking), leadbytes932(), tracking);
        ASSERT_TRUE(text);
        EXPECT_EQ(std::string(text->data.get(), text->length + 1), expected + '\0');
        EXPECT_EQ(trackingallocator::allocations, c.allocations);
        ASSERT_EQ(trackingallocator::live.size(), 1u);
        EXPECT_EQ(trackingallocator::live.begin()->first, text->data.get());
        EXPECT_EQ(trackingallocator::live.begin()->second, expected.size() + 1);
    }
    EXPECT_TRUE(trackingallocator::live.empty());
    for (long nth = 1; nth <= c.allocations; ++nth) {
        trackingallocator::reset(c.mode, nth);
        auto path = maketext(file.path().data(), file.path().size(), tracking);
        ASSERT_EQ(path.has_value(), nth != 1);
        if (path) {
            EXPECT_FALSE(convertlist(std::move(*path), leadbytes932(), tracking)) << "allocation " << nth;
        }
        EXPECT_TRUE(trackingallocator::live.empty()) << "allocation " << nth;
    }
}

// Lines that give less text than they hold, then blank lines, whose text
// outgrows the list.
const std::string fitting = "site\thttp://example.jp/diary/\tdiary\t2026/12/14\r\n"
                            "page\thttp://example.jp/page/\tpage\t2026/12/15\r\n";
const std::string outgrowing = fitting + std::string(8, '\n');

// Longer than a piece: read through a window, a buffer of its own.
const std::string fittingpieces = repeated(fitting, static_cast<int>(listpiece / fitting.size() + 1));
const std::string outgrowingpieces = fittingpieces + std::string(fittingpieces.size(), '\n');

const buffercase buffercases[] = {
    {"fitscutinplace", fitting, shrinkmode::inplace, 2},
    {"piecesfitcutinplace", fittingpieces, shrinkmode::inplace, 3},
    {"piecesoutgrowcopied", outgrowingpieces, shrinkmode::fails, 5},
    {"fitscutmoves", fitting, shrinkmode::moves, 2},
    {"fitscopied", fitting, shrinkmode::fails, 3},
    {"outgrowscutinplace", outgrowing, shrinkmode::inplace, 3},
    {"outgrowscopied", outgrowing, shrinkmode::fails, 4},
    {"emptycutinplace", "", shrinkmode::inplace, 2},
};

INSTANTIATE_TEST_SUITE_P(lists, textbuffers, testing::ValuesIn(buffercases), test::casename());

// Read in small pieces, through the window: each allocation (the path's,
// the list's, the window's, ...) fails in turn, and the conversion fails
// with nothing left allocated.
TEST(convertlist, eachallocationfailsinpieces) {
    const std::string list = "a\tb\tc\n" + std::string(100, 'x') + "\n" + repeated("d\te\tf\n", 10);
    const std::string expected = *convertinpieces(list, leadbytes932(), 16);
    long allocations = 0;
    for (long nth = 1;; ++nth) {
        trackingallocator::reset(shrinkmode::inplace, nth);
        auto path = maketext("in memory", 9, tracking);
        if (path) {
            const auto text = convertlist(std::move(*path), leadbytes932(), tracking,
                                          test::fakelistfile::ops({}, list), 16);
            if (trackingallocator::allocations < nth) {  // every allocation made, none failed
                ASSERT_TRUE(text);
                EXPECT_EQ(std::string(text->data.get(), text->length), expected);
                allocations = trackingallocator::allocations;
                break;
            }
            EXPECT_FALSE(text) << "allocation " << nth;
        }
        EXPECT_TRUE(trackingallocator::live.empty()) << "allocation " << nth;
    }
    EXPECT_GE(allocations, 3);  // the path, the list and the window at least
}

// A list longer than a piece is read through the window: its bytes never
// land in the list's buffer, which is touched only as far as the text goes
// (fresh memory costs a page fault at the first touch).
TEST(convertlist, listreadinpiecesstaysoutofitsbuffer) {
    const listfixture file(fittingpieces);
    trackingallocator::reset(shrinkmode::inplace, 0);
    const auto text = convertlist(test::pathtext(file.path(), tracking), leadbytes932(), tracking);
    ASSERT_TRUE(text);
    EXPECT_EQ(std::string(text->data.get(), text->length), *convert(file.path(), leadbytes932()));
    // The text's buffer is the list's, cut in place: past the text and the
    // 32 bytes that a short field's block copy may write after it, up to
    // the list's two zero bytes, nothing was written.
    constexpr std::size_t blockcopy = 32;
    ASSERT_LT(text->length + blockcopy, fittingpieces.size());
    const auto* const past = reinterpret_cast<const unsigned char*>(text->data.get());
    const std::size_t written = static_cast<std::size_t>(
        std::find_if(past + text->length + blockcopy, past + fittingpieces.size(),
                     [](unsigned char b) { return b != trackingallocator::unused; }) -
        past);
    EXPECT_EQ(written, fittingpieces.size()) << "a byte was written at " << written;
}

TEST(leadbyteset, fromrangesstopsatzeropair) {
    const unsigned char ranges[] = {0x81, 0x82, 0, 0, 0xA0, 0xA0};
    const auto set = leadbyteset::fromranges(ranges, sizeof ranges);
    EXPECT_TRUE(set.contains(0x81));
    EXPECT_TRUE(set.contains(0x82));
    EXPECT_FALSE(set.contains(0x83));
    EXPECT_FALSE(set.contains(0xA0));
    EXPECT_EQ(set.runcount(), 1);
    EXPECT_EQ(set.runlow(0), 0x81);
    EXPECT_EQ(set.runhigh(0), 0x82);
    const auto cp932 = leadbytes932();
    ASSERT_EQ(cp932.runcount(), 2);
    EXPECT_EQ(cp932.runlow(1), 0xE0);
    EXPECT_EQ(cp932.runhigh(1), 0xFC);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(cp932.contains(static_cast<unsigned char>(b)), (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC))
            << b;
}

// The fold that lets a scan test a set as one range: wherever a set
// folds, a byte XORed lies in the range exactly when it is a lead byte.
TEST(leadbyteset, foldtakesexactlytheset) {
    struct foldcase {
        std::vector<unsigned char> ranges;
        bool folds;
    };
    const foldcase cases[] = {
        {{0x81, 0x9F, 0xE0, 0xFC}, true},  // code page 932: XOR 20 gives A1-DC
        {{0x81, 0xFE}, true},
        {{0xA1, 0xAF, 0xD0, 0xDE}, true},  // XOR 10 gives B1-CE
        {{0x81, 0x84, 0xE0, 0xE1}, false},
        {{0x81, 0x84, 0x88, 0x90, 0xE0, 0xE1}, false},
        {{}, false},
    };
    for (const auto& c : cases) {
        const auto set = leadbyteset::fromranges(c.ranges.data(), c.ranges.size());
        SCOPED_TRACE(testing::Message() << c.ranges.size() / 2 << " ranges from " << int{set.runlow(0)});
        ASSERT_EQ(set.folds(), c.folds);
        if (!set.folds()) continue;
        for (int b = 0; b < 256; ++b) {
            const int folded = b ^ set.foldxor();
            EXPECT_EQ(set.contains(static_cast<unsigned char>(b)), folded >= set.foldlow() && folded <= set.foldhigh())
                << b;
        }
    }
    const auto cp932 = leadbytes932();
    EXPECT_EQ(cp932.foldxor(), 0x20);
    EXPECT_EQ(cp932.foldlow(), 0xA1);
    EXPECT_EQ(cp932.foldhigh(), 0xDC);
}

}  // namespace
}  // namespace headline
