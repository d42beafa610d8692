#include "fuzzreport.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "convertlist.h"
#include "fakelistfile.h"
#include "findproblems.h"
#include "forcescan.h"
#include "loadedlist.h"
#include "referencelist.h"
#include "reportlist.h"

namespace headline::fuzz {
namespace {

using test::fakelistfile;

// By the input's first byte: the double-byte code pages whose second bytes
// the check knows, with the lead bytes the system gives each, and two of
// single bytes, one of them a page the check knows nothing of.
const checkcodepage& choosepage(const std::string& content) {
    static const unsigned char wide[] = {0x81, 0xFE};
    static const leadbyteset widelead = leadbyteset::fromranges(wide, 2);
    static const checkcodepage pages[] = {
        {932, leadbytes932()}, {936, widelead}, {949, widelead}, {950, widelead}, {1252, {}}, {437, {}},
    };
    const unsigned first = content.empty() ? 0u : static_cast<unsigned char>(content[0]);
    return pages[first % std::size(pages)];
}

// How the file fails, by the first byte too: each page meets each way.
enum class fault { none, noopen, nostatus, otherlength, shortread, grown, cut, notalist };
constexpr unsigned faults = 8;

fault choosefault(const std::string& content) {
    const unsigned first = content.empty() ? 0u : static_cast<unsigned char>(content[0]);
    return static_cast<fault>(first / 6 % faults);
}

const char* faultname(fault f) {
    static const char* const names[] = {
        "untouched on disk",   "open fails",          "status fails",      "status tells another length",
        "reads come up short", "grown before a read", "cut before a read", "not a list",
    };
    return names[static_cast<unsigned>(f)];
}

// The fault's number (a length, a read): the last byte, as the pieces'
// size in the other half.
unsigned lastbyte(const std::string& content) {
    return content.empty() ? 0u : static_cast<unsigned char>(content.back());
}

class collectlines : public reportsink {
public:
    void tell(const reportline& l) override { lines.push_back(l); }
    std::vector<reportline> lines;
};

struct told {
    std::vector<reportline> lines;
    std::optional<std::uint64_t> findings;
};

told report(const std::string& path, const checkcodepage& page, const listfileops& ops) {
    collectlines out;
    const std::optional<std::uint64_t> findings = reportlist(path, page, out, ops);
    return {std::move(out.lines), findings};
}

bool same(const std::vector<reportline>& a, const std::vector<reportline>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const reportline& x, const reportline& y) {
        return x.kind == y.kind && x.line == y.line && x.column == y.column && x.words == y.words;
    });
}

// What is being checked, for the message of a failure.
struct checking {
    const std::string& content;
    const checkcodepage& page;
    const char* how;
};

void printbytes(const char* what, const std::string& bytes) {
    std::fprintf(stderr, "%s (%zu bytes):", what, bytes.size());
    for (std::size_t i = 0; i < bytes.size() && i < 64; ++i)
        std::fprintf(stderr, " %02x", static_cast<unsigned>(static_cast<unsigned char>(bytes[i])));
    std::fprintf(stderr, "\n");
}

[[noreturn]] void fail(const checking& c, const std::string& why, const std::vector<reportline>& lines) {
    std::fprintf(stderr, "the report on the %s scans, code page %u, %s: %s\n", test::scanname(test::forcedscan()),
                 c.page.number(), c.how, why.c_str());
    printbytes("list", c.content);
    for (const reportline& l : lines) printbytes(formatreportline("LIST", l).c_str(), messageof(l));
    std::abort();
}

// The decimal numbers in `words`, in order.
std::vector<std::uint64_t> numbersin(const std::string& words) {
    std::vector<std::uint64_t> numbers;
    for (std::size_t i = 0; i < words.size();) {
        if (!std::isdigit(static_cast<unsigned char>(words[i]))) {
            ++i;
            continue;
        }
        std::uint64_t n = 0;
        for (; i < words.size() && std::isdigit(static_cast<unsigned char>(words[i])); ++i)
            n = n * 10 + static_cast<unsigned>(words[i] - '0');
        numbers.push_back(n);
    }
    return numbers;
}

std::uint64_t crlfsin(const std::string& text) {
    std::uint64_t n = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++n;
    return n;
}

// Each line told is one line of words.
void expectonelineeach(const checking& c, const std::vector<reportline>& lines) {
    for (const reportline& l : lines) {
        if (l.words.empty()) fail(c, "a line without words", lines);
        if (l.words.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
            fail(c, "a CR, LF or zero byte in a line's words", lines);
        if (l.words.find("unknown finding") != std::string::npos) fail(c, "an unknown finding", lines);
    }
}

class countfindings : public findingsink {
public:
    void addfinding(const finding&) override {}
};

// What a list's report is held to, worked out once for each list as read:
// the findings that the check of the list in memory counts, and the text.
struct expectation {
    std::string asread;
    checkcounts counts;
    std::optional<std::string> text;  // none only past 2^31 - 1 bytes
};

expectation expectationof(std::string asread, const checkcodepage& page) {
    countfindings none;
    const checkcounts counts = findproblems(test::loadlist(asread), page, 0, none);
    auto text = referencelist(asread, page.lead(), maxtextlength);
    return {std::move(asread), counts, std::move(text)};
}

// The report of a list that was read: its warnings in the list's order at
// places in it, as many as are shown, the note of the rest, and the
// summary with the text's lines and all the findings.
void expectreport(const checking& c, const expectation& e, const told& t) {
    const std::string& asread = e.asread;
    const checkcounts& counts = e.counts;
    const std::vector<reportline>& lines = t.lines;
    expectonelineeach(c, lines);
    if (!t.findings) fail(c, "the list was read, yet no findings were counted", lines);
    if (lines.empty() || lines.back().kind != reportkind::summary) fail(c, "no summary last", lines);

    std::vector<std::size_t> starts{0};  // of each line of the list
    for (std::size_t i = 0; i < asread.size(); ++i)
        if (asread[i] == '\n') starts.push_back(i + 1);
    std::size_t warnings = 0;
    for (; warnings < lines.size() && lines[warnings].kind == reportkind::warning; ++warnings) {
        const reportline& w = lines[warnings];
        if (w.line < 1 || w.column < 1) fail(c, "a warning before line 1 or column 1", lines);
        if (w.line > starts.size()) fail(c, "a warning past the list's last line", lines);
        const auto line = static_cast<std::size_t>(w.line);
        const std::size_t end = line < starts.size() ? starts[line] - 1 : asread.size();
        if (w.column - 1 > end - starts[line - 1]) fail(c, "a warning past its line's end", lines);
        if (warnings > 0) {
            const reportline& v = lines[warnings - 1];
            if (w.line < v.line || (w.line == v.line && w.column < v.column))
                fail(c, "the warnings out of the list's order", lines);
        }
    }

    if (*t.findings != counts.findings) fail(c, "other findings counted than the check of the list in memory", lines);
    if (warnings != std::min<std::uint64_t>(counts.findings, shownperlist)) fail(c, "other warnings shown", lines);
    const bool notshown = counts.findings > shownperlist;
    if (lines.size() != warnings + (notshown ? 2 : 1)) fail(c, "other lines than warnings, a note, the summary", lines);
    if (notshown) {
        const reportline& note = lines[warnings];
        if (note.kind != reportkind::note) fail(c, "no note of the warnings not shown", lines);
        if (numbersin(note.words) != std::vector<std::uint64_t>{counts.findings - shownperlist})
            fail(c, "the note counts other warnings than those not shown", lines);
    }

    if (!e.text) return;
    std::vector<std::uint64_t> expected{crlfsin(*e.text)};
    if (counts.findings > 0) expected.push_back(counts.findings);
    expected.push_back(c.page.number());
    if (numbersin(lines.back().words) != expected)
        fail(c, "the summary's lines, findings or code page are not the text's, the check's and the page's", lines);
}

// The report of a list that could not be read: any warnings, then one error.
void expecterror(const checking& c, const told& t) {
    expectonelineeach(c, t.lines);
    if (t.findings) fail(c, "a list that cannot be read, yet its findings were counted", t.lines);
    if (t.lines.empty() || t.lines.back().kind != reportkind::error) fail(c, "no error last", t.lines);
    for (std::size_t i = 0; i + 1 < t.lines.size(); ++i)
        if (t.lines[i].kind != reportkind::warning) fail(c, "a line but a warning before the error", t.lines);
}

// The list on disk, for a file that fails: the check then looks at the path
// afresh to tell why. In a folder of this process's own, which goes at exit.
class listfolder {
public:
    listfolder() {
        const std::filesystem::path temp = std::filesystem::temp_directory_path();
        for (unsigned n = 0; !std::filesystem::create_directory(folder_ = temp / ("headlinefuzz" + std::to_string(n)));)
            ++n;
    }
    ~listfolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    listfolder(const listfolder&) = delete;
    listfolder& operator=(const listfolder&) = delete;

    std::string path(const std::string& name) const { return (folder_ / name).string(); }
    std::string folder() const { return folder_.string(); }

private:
    std::filesystem::path folder_;
};

const listfolder& lists() {
    static const listfolder folder;
    return folder;
}

void writelist(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(content.data(), static_cast<std::streamsize>(content.size()));
}

// The change another program makes before the read numbered `at`.
struct pendingchange {
    std::string path;
    std::size_t length = 0;
    bool grow = false;
    int at = 0;
    bool made = false;
};
pendingchange change;

void changebeforeread(int read) {
    if (read != change.at) return;
    if (change.grow) {
        std::ofstream(change.path, std::ios::binary | std::ios::app).put('x');
    } else {
        if (change.length == 0) return;  // nothing to cut: no change
        std::filesystem::resize_file(change.path, change.length - 1);
    }
    change.made = true;
}

// One run through the failing file: the file written afresh, the table set.
struct failingfile {
    std::string path;
    listfileops ops;
    std::optional<std::string> asread;  // the list as a read that works reads it; none where none can
};

failingfile preparefile(fault f, const std::string& content) {
    const std::string path = lists().path("list");
    writelist(path, content);
    const unsigned number = lastbyte(content);
    change = {};
    switch (f) {
    case fault::none: return {path, fakelistfile::ops({.ondisk = true}), content};
    case fault::noopen: return {path, fakelistfile::ops({.ondisk = true, .opens = false}), std::nullopt};
    case fault::nostatus: return {path, fakelistfile::ops({.ondisk = true, .hasstatus = false}), std::nullopt};
    case fault::otherlength: {
        // Shorter, the same or longer: the read takes what the status tells.
        const std::size_t length = number % (content.size() + 2);
        auto asread = length <= content.size() ? std::optional(content.substr(0, length)) : std::nullopt;
        return {path, fakelistfile::ops({.ondisk = true, .length = length}), std::move(asread)};
    }
    case fault::shortread: {
        const std::size_t delivers = number % (content.size() + 2);
        auto asread = delivers >= content.size() ? std::optional(content) : std::nullopt;
        return {path, fakelistfile::ops({.ondisk = true, .delivers = delivers}), std::move(asread)};
    }
    case fault::grown:
    case fault::cut:
        change = {path, content.size(), f == fault::grown, 1 + static_cast<int>(number % 3), false};
        return {path, fakelistfile::ops({.ondisk = true, .beforeread = changebeforeread}), content};
    case fault::notalist: break;
    }
    // A path that is no list, through the system's own calls.
    std::string other;
    switch (number % 4) {
    case 0: other = lists().path("missing"); break;
    case 1: other = lists().folder(); break;
#ifdef _WIN32
    case 2: other = "NUL"; break;  // a device
#else
    case 2: other = "/dev/null"; break;
#endif
    default: other = lists().path(std::string(300, 'n')); break;  // a name longer than the system takes
    }
    return {other, fakelistfile::ops({.ondisk = true}), std::nullopt};
}

// Whether the list can be read whole in the run: not where a change was
// made within it.
bool readable(const failingfile& file) { return file.asread && !change.made; }

void expectfailingfile(const expectation& inmemory, const checkcodepage& page,
                       const std::vector<reportline>& toldinmemory) {
    const std::string& content = inmemory.asread;
    const fault f = choosefault(content);
    const checking c{content, page, faultname(f)};
    const failingfile file = preparefile(f, content);
    const told t = report(file.path, page, file.ops);
    if (fakelistfile::openfiles != 0) fail(c, "the report left the list open", t.lines);
    std::optional<expectation> other;  // where less of the list is read
    if (file.asread && *file.asread != content) other = expectationof(*file.asread, page);
    const expectation& asread = other ? *other : inmemory;
    if (readable(file)) {
        expectreport(c, asread, t);
        if (!other && !same(t.lines, toldinmemory)) fail(c, "another report than the list in memory's", t.lines);
    } else {
        expecterror(c, t);
    }

    // The conversion through the same file, in pieces of one byte and of a
    // size from the list: text exactly where the check read the list.
    const std::size_t sized = 1u + lastbyte(content) % 80u;
    for (std::size_t piece : {std::size_t{1}, sized}) {
        const failingfile again = preparefile(f, content);
        const auto text = convertlist(*maketext(again.path.data(), again.path.size()), page.lead(), newallocator,
                                      again.ops, piece);
        if (fakelistfile::openfiles != 0) fail(c, "the conversion left the list open", t.lines);
        if (!readable(again)) {
            if (text) fail(c, "the conversion gave text from a list that cannot be read", t.lines);
            continue;
        }
        if (!text || !asread.text || std::string(text->data.get(), text->length) != *asread.text)
            fail(c, "the conversion in pieces of " + std::to_string(piece) + " differs from the list as read",
                 t.lines);
    }
}

}  // namespace

void fuzzreport(const std::string& content) {
    const checkcodepage& page = choosepage(content);
    const expectation inmemory = expectationof(content, page);
    std::optional<std::vector<reportline>> first;
    for (scankind scan : {scankind::portable, scankind::sse2}) {
        if (!canrunscan(scan)) continue;
        test::forcescan(scan);
        const checking c{content, page, "in memory"};
        const told t = report("in memory", page, fakelistfile::ops({}, content));
        expectreport(c, inmemory, t);
        if (first && !same(*first, t.lines)) fail(c, "another report than the other scans'", t.lines);
        first = t.lines;
    }
    test::forcescan(std::nullopt);
    expectfailingfile(inmemory, page, *first);
}

}  // namespace headline::fuzz
