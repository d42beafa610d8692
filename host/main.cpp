// headline: converts update lists to headline text through the plug-in,
// driving it as a host application does; or, with --check, tells what the
// conversion would drop or garble in them.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "binaryoutput.h"
#include "checklists.h"
#include "pluginlibrary.h"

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
    "failed (with --check: a warning, or a list that cannot be read), 2 usage\n"
    "or plug-in error.\n";

constexpr char expectedversion[] = "HEADLINE/1.0";

int fail(const std::string& message, int status) {
    std::fprintf(stderr, "headline: %s\n", message.c_str());
    return status;
}

// A new block holding `text` without a zero byte, as hosts may pass it.
HGLOBAL newblock(const std::string& text) {
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, text.size() == 0 ? 1 : text.size());
    if (block == nullptr) return nullptr;
    void* into = GlobalLock(block);
    if (into == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(into, text.data(), text.size());
    GlobalUnlock(block);
    return block;
}

// The text of a block the plug-in returned, which the host then frees.
std::string taketext(HGLOBAL block, headlineint length) {
    std::string text;
    if (const auto* from = static_cast<const char*>(GlobalLock(block))) {
        text.assign(from, static_cast<std::size_t>(length));
        GlobalUnlock(block);
    }
    GlobalFree(block);
    return text;
}

// Writes the text of a block the plug-in returned straight from the block
// (a list's text can be large), then frees it; false when writing failed.
bool writetext(HGLOBAL block, headlineint length, std::FILE* to) {
    bool written = false;
    if (const auto* from = static_cast<const char*>(GlobalLock(block))) {
        const auto n = static_cast<std::size_t>(length);
        written = std::fwrite(from, 1, n, to) == n && std::fflush(to) == 0;
        GlobalUnlock(block);
    }
    GlobalFree(block);
    return written;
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
            return 0;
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
        if (std::fflush(stdout) != 0) return fail("cannot write the diagnostics", 1);
        return status;
    }
    if (pluginpath.empty()) pluginpath = headline::defaultpluginpath();

    std::string error;
    const auto library = headline::pluginlibrary::open(pluginpath, error);
    if (!library) return fail("cannot load plug-in " + pluginpath + ": " + error, 2);
    const headline::pluginapi& plugin = library->api();

    headlineint versionlength = 0;
    HGLOBAL versionblock = plugin.getversion(&versionlength);
    if (versionblock == nullptr) return fail("plug-in " + pluginpath + " gave no interface version", 2);
    const std::string version = taketext(versionblock, versionlength);
    if (wantversion) {
        std::printf("%s\n", version.c_str());
        return 0;
    }
    if (version != expectedversion)
        return fail("plug-in " + pluginpath + " serves interface \"" + version + "\", not " + expectedversion, 2);

    plugin.load(newblock(pluginpath));
    headline::setbinaryoutput();
    int status = 0;
    for (const std::string& list : lists) {
        HGLOBAL path = newblock(list);
        auto length = static_cast<headlineint>(list.size());
        HGLOBAL result = path != nullptr ? plugin.execute(path, &length) : nullptr;
        if (result == nullptr || result == path) {
            if (result != nullptr) GlobalFree(result);
            std::fprintf(stderr, "headline: cannot convert %s\n", list.c_str());
            status = 1;
            continue;
        }
        if (!writetext(result, length, stdout)) return fail("cannot write the headline text", 1);
    }
    plugin.unload();
    return status;
}
