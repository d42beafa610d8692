// The line pane's reading of a list's bytes (viewer/listlines.h): its lines
// as the check numbers them, a finding's byte column as a character, and a
// line's fields, each by the rules the check splits a line by.
#include "listlines.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "convertlist.h"

namespace {

using namespace headlineview;
using headline::leadbyteset;

const leadbyteset cp932 = headline::leadbytes932();
// Left empty, so under this set each byte is a character of its own.
const leadbyteset cp1252;

// Columns and characters both count from 1, and a column may be one past the last byte to mean the
// line's end. In 83 5C 83 74 41, column 5 is the A, the third character, and column 6 is the end,
// given as 4.
struct columncase {
    const char* what;
    std::string line;
    const leadbyteset* lead;
    std::uint64_t column;
    std::uint64_t character;
};

// Pairing has to run from the line's start, since a byte such as 0x88 can be a lead or a trail
// byte: in 88 88 88 the first two pair and the third is character 2. A CR, a zero byte or the
// line's end leaves a lead byte alone, while a TAB or a space is taken as its second byte.
TEST(charactercolumn, countsaleadbyteandthebyteafteritasone) {
    const columncase cases[] = {
        {"a lead byte begins its character", "\x83\x5c\x83\x74" "A", &cp932, 3, 2},
        {"its trail byte is in the same character", "\x83\x5c\x83\x74" "A", &cp932, 4, 2},
        {"after two double-byte characters", "\x83\x5c\x83\x74" "A", &cp932, 5, 3},
        {"the line's end follows its last character", "\x83\x5c\x83\x74" "A", &cp932, 6, 4},
        {"a trail byte in the lead range pairs once", "\x88\x88\x88", &cp932, 3, 2},
        {"a lone lead byte at the line's end is one", "A\x83", &cp932, 2, 2},
        {"the end after a lone lead byte", "A\x83", &cp932, 3, 3},
        {"a lead byte before a CR is alone: the text ends there", "\x83\rX", &cp932, 2, 2},
        {"a lead byte before a zero byte is alone", std::string("\x83\0X", 3), &cp932, 3, 3},
        {"a TAB after a lead byte is its trail byte", "\x83\tB", &cp932, 2, 1},
        {"the character after the lead byte and its TAB", "\x83\tB", &cp932, 3, 2},
        {"a byte that cannot follow a lead byte is still its second", "\x83 x", &cp932, 3, 2},
        {"code page 1252 has no lead bytes", "\x83\x5c\x83\x74" "A", &cp1252, 4, 4},
        {"an empty line's end", "", &cp932, 1, 1},
    };
    for (const columncase& c : cases)
        EXPECT_EQ(charactercolumn(c.line, c.column, *c.lead), c.character) << c.what;
}

// Throws when maketext gives nothing, so that the test fails there instead of dereferencing an
// empty result.
headline::bytes listof(const std::string& text) {
    auto list = headline::maketext(text.data(), text.size());
    if (!list) throw std::bad_alloc();
    return std::move(*list);
}

std::vector<std::string> linesof(const std::string& text) {
    listlines lines;
    // EXPECT rather than ASSERT, which returns without a value and so cannot stand in a function
    // that returns one.
    EXPECT_TRUE(lines.take(listof(text)));
    std::vector<std::string> found;
    for (std::uint64_t n = 1; n <= lines.lines(); ++n) found.emplace_back(lines.line(n));
    // Checked for every list that passes through here: line numbers run from 1 to lines(), and the
    // line past the end reads as empty.
    EXPECT_FALSE(lines.has(0));
    EXPECT_FALSE(lines.has(lines.lines() + 1));
    EXPECT_TRUE(lines.line(lines.lines() + 1).empty());
    return found;
}

// A LF ends a line rather than parting two, so "a" is one line with or without it, an empty list
// has none, and a lone LF makes one empty line. The CR of a CR LF stays in its line.
TEST(listlines, numbersthelinesastheLFsdo) {
    using lines = std::vector<std::string>;
    EXPECT_EQ(linesof(""), lines{});
    EXPECT_EQ(linesof("a"), lines{"a"});
    EXPECT_EQ(linesof("a\n"), lines{"a"});
    // The outer parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(linesof("a\r\n\n\nb"), (lines{"a\r", "", "", "b"}));
    EXPECT_EQ(linesof("\n"), lines{""});
    // A zero byte ends the list for the check, but its line is the list's.
    EXPECT_EQ(linesof(std::string("a\nb\0c\nd", 7)), (lines{"a", std::string("b\0c", 3), "d"}));
}

// The second list is shorter than the first, so line starts left over from the first would show as
// a count above 1.
TEST(listlines, takesanotherlistwhole) {
    listlines lines;
    ASSERT_TRUE(lines.take(listof("one\ntwo\nthree\n")));
    ASSERT_TRUE(lines.take(listof("four")));
    EXPECT_EQ(lines.lines(), 1u);
    EXPECT_EQ(lines.line(1), "four");
    lines.release();
    EXPECT_EQ(lines.lines(), 0u);
}

// A line's pieces, as "kind:field:kept:bytes" each.
std::vector<std::string> piecesof(const std::string& line, const leadbyteset& lead) {
    std::vector<std::string> told;
    std::size_t next = 0;
    for (const linepiece& p : splitpieces(line, lead)) {
        EXPECT_EQ(p.start, next) << "the pieces cover the line in order";
        next = p.start + p.length;
        const char* kind = p.kind == piecekind::field ? "field" : p.kind == piecekind::separator ? "tabs" : "tail";
        told.push_back(std::string(kind) + ":" + std::to_string(p.field) + ":" + (p.kept ? "kept" : "-") + ":" +
                       line.substr(p.start, p.length));
    }
    // With the check of each start, this proves that the pieces leave no gap, do not overlap and
    // reach the line's last byte.
    EXPECT_EQ(next, line.size());
    return told;
}

TEST(splitpieces, tellsthefieldstheheadlinekeeps) {
    using pieces = std::vector<std::string>;
    EXPECT_EQ(piecesof("", cp932), pieces{});
    // A run of TABs is one separator, even at the start, so no empty field is counted: A is field
    // 1 and B, after two TABs, field 2. Only fields 1 and 3 are kept. The CR ends the text, and
    // the TAB after it belongs to the tail.
    EXPECT_EQ(piecesof("\tA\t\tB\tC\tD\rE\tF", cp932),
              (pieces{"tabs:0:-:\t", "field:1:kept:A", "tabs:0:-:\t\t", "field:2:-:B", "tabs:0:-:\t", "field:3:kept:C",
                      "tabs:0:-:\t", "field:4:-:D", "tail:0:-:\rE\tF"}));
    // A TAB after a lead byte is text, under 932 only.
    EXPECT_EQ(piecesof("\x83\tB\tC", cp932), (pieces{"field:1:kept:\x83\tB", "tabs:0:-:\t", "field:2:-:C"}));
    // Here 0x83 is a whole field and the TAB parts it from B, so C moves from second to third and
    // is kept.
    EXPECT_EQ(piecesof("\x83\tB\tC", cp1252),
              (pieces{"field:1:kept:\x83", "tabs:0:-:\t", "field:2:-:B", "tabs:0:-:\t", "field:3:kept:C"}));
    // A lone lead byte that ends the text makes no field; in a longer field
    // it is the field's.
    EXPECT_EQ(piecesof("A\tB\t\x83\r\n", cp932),
              (pieces{"field:1:kept:A", "tabs:0:-:\t", "field:2:-:B", "tabs:0:-:\t", "field:3:-:\x83",
                      "tail:0:-:\r\n"}));
    EXPECT_EQ(piecesof("A\tB\tC\x83", cp932),
              (pieces{"field:1:kept:A", "tabs:0:-:\t", "field:2:-:B", "tabs:0:-:\t", "field:3:kept:C\x83"}));
    // The lengths 4 and 12 are given because a plain literal would be cut at its zero byte.
    EXPECT_EQ(piecesof(std::string("A\0\tB", 4), cp932), (pieces{"field:1:kept:A", std::string("tail:0:-:\0\tB", 12)}));
}

TEST(splitpieces, countsthefieldsbeforethepartgiven) {
    // From byte 4 on: the third field, though the first two are left out.
    EXPECT_EQ(piecesof("A\tB\tCC\tD", cp932).size(), 7u);
    std::vector<std::string> told;
    // Byte 5 is the second C, yet its piece comes whole, from byte 4, and the separator at 6 and
    // field 4 at 7 follow.
    for (const linepiece& p : splitpieces("A\tB\tCC\tD", cp932, 5))
        told.push_back(std::to_string(p.start) + ":" + std::to_string(p.field) + (p.kept ? "kept" : ""));
    EXPECT_EQ(told, (std::vector<std::string>{"4:3kept", "6:0", "7:4"}));
}

// Offsets count from 0 here, unlike the columns above. The line splits into 41, 83 5C, 88 88 and
// 88, so byte 4 goes back to 3; offsets 6 and 7, at and past the end, both give the length, 6.
TEST(characterstart, findsthecharacterabytefallsin) {
    const std::string line = "A\x83\x5c\x88\x88\x88";
    const std::size_t starts[] = {0, 1, 1, 3, 3, 5, 6, 6};
    for (std::size_t at = 0; at < std::size(starts); ++at)
        EXPECT_EQ(characterstart(line, at, cp932), starts[at]) << "byte " << at;
    EXPECT_EQ(characterstart(line, 2, cp1252), 2u);
}

TEST(splitpieces, cutsakeptfieldasthecheckdoes) {
    const std::size_t room = headline::maxfieldlength;
    const std::string plain(room + 1, 'x');
    // One byte too many splits the field into two pieces with the same number: the first
    // maxfieldlength bytes are kept and the last x is not.
    EXPECT_EQ(piecesof(plain, cp932),
              (std::vector<std::string>{"field:1:kept:" + plain.substr(0, room), "field:1:-:x"}));
    // A double-byte character across the cut is left out whole.
    const std::string across = std::string(room - 1, 'x') + "\x83\x40";
    // The lead byte would be the last to fit and its trail byte the first left over, so the cut
    // moves back one byte, to room - 1.
    EXPECT_EQ(piecesof(across, cp932),
              (std::vector<std::string>{"field:1:kept:" + across.substr(0, room - 1), "field:1:-:\x83\x40"}));
    // A second field is never kept, however long.
    const auto second = piecesof("A\t" + plain, cp932);
    // Stops the test if a piece is missing, before second[2] is read.
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[2], "field:2:-:" + plain);
}

}  // namespace
