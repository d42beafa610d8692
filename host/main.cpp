// headline: converts update lists to headline text through the plug-in,
// driving it as a host application does; or, with --check, tells what the
// conversion would drop or garble in them.
#include <cstdio>
#include <string>
#include <vector>

#include "binaryoutput.h"
#include "checklists.h"
#include "lookuplist.h"
#include "pluginhost.h"

namespace {

constexpr char usage[] =
    "usage: headline [--plugin PATH] LIST...\n"
    "       headline [--plugin PATH] --version\n"
    "       headline --check LIST...\n"
    "Writes the headline text of each update LIST to standard output, as the\n"
    "plug-in returns it (Shift_JIS bytes, CR LF line ends).\n"
    "  --plugin PATH  the plug-in to load (default: beside this program)\n"
    "  --version      print the plug-in's interface version\n"
    "  --check        write no text: tell what the conversion would drop or\n"
    "                 garble in each LIST, as LIST:LINE:COLUMN: warning: ...\n"
    "                 (columns in bytes), then a summary line; the lead bytes\n"
    "                 are the system code page's, as the plug-in takes them\n"
    "  --help         print this help\n"
    "Exit status: 0 all lists converted (with --check: no warnings), 1 a list\n"
    "failed (with --check: a warning, or a list that cannot be read) or the\n"
    "output could not be written whole, 2 usage or plug-in error.\n";

int fail(const std::string& message, int status) {
    std::fprintf(stderr, "headline: %s\n", message.c_str());
    return status;
}

// Standard output written whole: flushed, and no write failed on the way.
// msvcrt's printf writes through at once and leaves its failure in the
// stream's error flag, so a flush that follows it can succeed.
bool outputwritten() { return std::fflush(stdout) == 0 && std::ferror(stdout) == 0; }

// Writes a converted text straight from its block (a list's text can be
// large), then frees the block; false when writing failed.
bool writetext(const headlinehost::textblock& text) {
    bool written = false;
    if (const auto* from = static_cast<const char*>(GlobalLock(text.block))) {
        written = std::fwrite(from, 1, text.length, stdout) == text.length;
        GlobalUnlock(text.block);
    }
    GlobalFree(text.block);
    return written && outputwritten();
}

}  // namespace

int main(int argc, char** argv) {
    std::string pluginpath;
    bool wantversion = false;
    bool wantcheck = false;
    std::vector<std::string> lists;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options && arg == "--help") {
            std::fputs(usage, stdout);
            return outputwritten() ? 0 : fail("cannot write the help", 1);
        } else if (options && arg == "--version") {
            wantversion = true;
        } else if (options && arg == "--check") {
            wantcheck = true;
        } else if (options && arg == "--plugin") {
            if (++i == argc) return fail("--plugin needs a PATH\n" + std::string(usage), 2);
            pluginpath = argv[i];
        } else if (options && arg == "--") {
            options = false;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            return fail("unknown option " + arg + "\n" + usage, 2);
        } else {
            lists.push_back(arg);
        }
    }
    if (!wantversion && lists.empty()) return fail("no LIST given\n" + std::string(usage), 2);
    if (wantcheck) {
        // The check reads the lists itself and loads no plug-in.
        if (wantversion || !pluginpath.empty())
            return fail("--check takes no --version or --plugin\n" + std::string(usage), 2);
        headline::setbinaryoutput();
        const int status = headline::checklists(lists);
        if (!outputwritten()) return fail("cannot write the diagnostics", 1);
        return status;
    }
    if (pluginpath.empty()) pluginpath = headlinehost::pluginbesideprogram();

    headlinehost::pluginhost plugin;
    std::string error;
    if (wantversion) {
        // The version as the plug-in serves it, whatever it is, escaped and
        // shortened as every message quotes it.
        std::string version;
        if (!plugin.open(pluginpath, error) || !plugin.askversion(version, error)) return fail(error, 2);
        version = headlinehost::escapetext(version) + '\n';
        std::fwrite(version.data(), 1, version.size(), stdout);
        return outputwritten() ? 0 : fail("cannot write the version", 1);
    }
    if (!plugin.start(pluginpath, "headline", error)) return fail(error, 2);

    headline::setbinaryoutput();
    int status = 0;
    for (const std::string& list : lists) {
        headlinehost::textblock text;
        switch (plugin.convert(list, text, error)) {
        case headlinehost::conversion::converted:
            if (!writetext(text)) return fail("cannot write the headline text", 1);
            break;
        case headlinehost::conversion::failed:
            // The plug-in says nothing: the list is looked at afresh.
            std::fprintf(stderr, "headline: cannot convert %s: %s\n", list.c_str(),
                         headline::whyunreadable(list, headlinehost::canallocateblock).c_str());
            status = 1;
            break;
        case headlinehost::conversion::broken: return fail(error, 2);
        }
    }
    return status;
}
