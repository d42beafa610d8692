// The lists that the allocation sweeps run over, natively and in the DLL,
// each with the text execute gives for it when nothing fails.
#ifndef HEADLINE_TESTS_SWEEPLISTS_H
#define HEADLINE_TESTS_SWEEPLISTS_H

#include <ostream>
#include <string>

#include "fixture.h"

namespace headline::test {

struct sweeplist {
    const char* name;
    std::string content;
    std::string text;  // what execute gives when nothing fails
};

inline std::ostream& operator<<(std::ostream& os, const sweeplist& l) { return os << l.name; }

// Lines enough for the output buffer to grow many times over.
inline sweeplist manylines() {
    sweeplist l{"manylines", "", ""};
    for (int i = 0; i < 600; ++i) {
        const std::string site = "site " + std::to_string(i);
        l.content += site + "\thttp://example.jp/" + std::to_string(i) + "/\tdiary\t2026/12/14\r\n";
        l.text += headlineline(site, "diary");
    }
    return l;
}

// A list of 9 MiB, which the plug-in reads in many pieces, whose
// lines give as much text as they hold but a byte, so that blank lines at
// its end make the text outgrow it once it has all been read.
inline sweeplist severalpieces() {
    sweeplist l{"severalpieces", "", ""};
    for (int i = 0; l.content.size() < std::size_t{9} << 20; ++i) {
        const std::string site = "site " + std::to_string(i);
        l.content += site + "\tsecondfld\tdiary\r\n";
        l.text += headlineline(site, "diary");
    }
    l.content += std::string(40000, '\n');
    for (int i = 0; i < 40000; ++i) l.text += headlineline("", "");
    return l;
}

inline const std::string x40(40, 'x');
inline const std::string x1023(1023, 'x');

using namespace std::string_literals;

inline const sweeplist sweeplists[] = {
    {"empty", "", ""},
    {"oneline", "a\tb\tc\n", headlineline("a", "c")},
    // Fields past the small-string size of std::string.
    {"longline", x40 + "\tb\t" + x40 + "y\r\n", headlineline(x40, x40 + "y")},
    manylines(),
    // 82 A0 (U+3041) then 81 09, a character whose trail byte is a TAB;
    // a lone lead byte ending a field; a cut before a lead byte; 0xFF; a
    // zero byte that ends the list mid-line.
    {"hostile",
     "\x82\xA0\x81\tb\tc\td\n\x81\x81\tb\tc\x81\r\n" + x1023 + "\x82\xA0z\tb\t\xFF\na\tb\tc\0junk\n"s,
     headlineline("\x82\xA0\x81\tb", "d") + headlineline("\x81\x81", "c\x81") + headlineline(x1023, "\xFF") +
         headlineline("a", "c")},
    {"nofinallf", "a\tb\tc\nd\te\tf", headlineline("a", "c") + headlineline("d", "f")},
    // Text that outgrows the list: a second buffer, sized from the bound.
    {"blanklines", "\n\n\na\tb\tc\n", headlineline("", "") + headlineline("", "") + headlineline("", "") +
                                          headlineline("a", "c")},
    severalpieces(),
};

}  // namespace headline::test

#endif
