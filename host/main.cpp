// headline: converts update lists to headline text through the plug-in,
// driving it as a host application does; or, with --check, tells what the
// conversion would drop or garble in them.
#include <cstdio>
#include <string>
#include <vector>

#include "binaryoutput.h"
#include "hostmessages.h"
#include "lookuplist.h"
#include "messages.h"
#include "pluginhost.h"
#include "printchecks.h"

namespace {

using headline::msg;
using headline::say;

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
            std::fputs(say(msg::usage).c_str(), stdout);
            return outputwritten() ? 0 : fail(say(msg::cannotwritehelp), 1);
        } else if (options && arg == "--version") {
            wantversion = true;
        } else if (options && arg == "--check") {
            wantcheck = true;
        } else if (options && arg == "--plugin") {
            if (++i == argc) return fail(say(msg::needspath) + "\n" + say(msg::usage), 2);
            pluginpath = argv[i];
        } else if (options && arg == "--") {
            options = false;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            return fail(say(msg::unknownoption, {arg}) + "\n" + say(msg::usage), 2);
        } else {
            lists.push_back(arg);
        }
    }
    if (!wantversion && lists.empty()) return fail(say(msg::nolist) + "\n" + say(msg::usage), 2);
    if (wantcheck) {
        // The check reads the lists itself and loads no plug-in.
        if (wantversion || !pluginpath.empty())
            return fail(say(msg::checkalone) + "\n" + say(msg::usage), 2);
        headline::setbinaryoutput();
        const int status = headline::printchecks(lists);
        if (!outputwritten()) return fail(say(msg::cannotwritediagnostics), 1);
        return status;
    }
    if (pluginpath.empty()) pluginpath = headlinehost::pluginbesideprogram();

    headlinehost::pluginhost plugin;
    headlinehost::hosterror error;
    if (wantversion) {
        // The version as the plug-in serves it, whatever it is, escaped and
        // shortened as every message quotes it.
        std::string version;
        if (!plugin.open(pluginpath, error) || !plugin.askversion(version, error))
            return fail(headline::describehosterror(error), 2);
        version = headlinehost::escapetext(version) + '\n';
        std::fwrite(version.data(), 1, version.size(), stdout);
        return outputwritten() ? 0 : fail(say(msg::cannotwriteversion), 1);
    }
    if (!plugin.start(pluginpath, "headline", error)) return fail(headline::describehosterror(error), 2);

    headline::setbinaryoutput();
    int status = 0;
    for (const std::string& list : lists) {
        headlinehost::textblock text;
        switch (plugin.convert(list, text, error)) {
        case headlinehost::convertoutcome::converted:
            if (!writetext(text)) return fail(say(msg::cannotwritetext), 1);
            break;
        case headlinehost::convertoutcome::failed:
            // The plug-in says nothing: the list is looked at afresh.
            std::fprintf(stderr, "headline: %s\n",
                         say(msg::cannotconvert, {list, headline::whyunreadable(list, headlinehost::probeblock)})
                             .c_str());
            status = 1;
            break;
        case headlinehost::convertoutcome::broken: return fail(headline::describehosterror(error), 2);
        }
    }
    return status;
}
