// timeexecute [--rounds N] [--batch MS] PLUGIN... -- LIST...: times, within
// one process, what a host pays per call on small lists:
//   execute     of each plug-in (loaded by path, as a host loads it), on
//               the list's path, its text's block freed after;
//   the floor   what any call must do at least: open the list, read it
//               whole into a buffer of its length, close it, and copy the
//               text's length of bytes into a new global block.
// A round times one batch of calls of each, in an order that turns round
// by round; a batch is as many calls as take the floor about MS
// milliseconds (default 20), counted once per list. Prints per list and
// plug-in the median time per call and the median of the rounds' execute /
// floor ratios, after one warm-up round, and fails when a plug-in's text
// differs from the first's or a call fails.
//
// Plain C++ over the C runtime and the global block calls, so that the same
// program builds natively (over the stand-in) and for 32-bit Windows
// (bench/compare-percall runs it under Wine).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "hostmessages.h"
#include "pluginhost.h"

namespace {

using clocktype = std::chrono::steady_clock;

double microsecondssince(clocktype::time_point start) {
    return std::chrono::duration<double, std::micro>(clocktype::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[(v.size() - 1) / 2];
}

// The list's length from the open file, as a host that knows nothing of the
// list must ask it; -1 when the system cannot say.
long long lengthof(std::FILE* file) {
#ifdef _WIN32
    struct _stati64 st;
    if (_fstati64(_fileno(file), &st) != 0) return -1;
#else
    struct stat st;
    if (fstat(fileno(file), &st) != 0) return -1;
#endif
    return static_cast<long long>(st.st_size);
}

// The floor call: the list read whole and the text's length of it copied
// into a new global block, which the host would receive; false on failure.
bool floorcall(const char* path, std::size_t textlength) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    const long long length = lengthof(file);
    char* buffer = length >= 0 ? static_cast<char*>(std::malloc(static_cast<std::size_t>(length) + 1)) : nullptr;
    const bool read = buffer != nullptr &&
                      std::fread(buffer, 1, static_cast<std::size_t>(length), file) == static_cast<std::size_t>(length);
    std::fclose(file);
    HGLOBAL block = read ? GlobalAlloc(GMEM_FIXED, textlength + 1) : nullptr;
    if (block != nullptr) {
        std::memcpy(block, buffer, std::min(textlength, static_cast<std::size_t>(length)));
        static_cast<char*>(block)[textlength] = 0;
        GlobalFree(block);
    }
    std::free(buffer);
    return block != nullptr;
}

// One execute; the text when `keep`, else only whether it came.
bool executecall(const headlinehost::pluginexports& api, const std::string& path, std::string* keep) {
    HGLOBAL block = headlinehost::newpathblock(path);
    if (block == nullptr) return false;
    headlineint length = static_cast<headlineint>(path.size());
    HGLOBAL text = api.execute(block, &length);
    if (text == block) {  // failed: the path's block comes back
        GlobalFree(block);
        return false;
    }
    if (keep != nullptr) keep->assign(static_cast<const char*>(text), static_cast<std::size_t>(length));
    GlobalFree(text);
    return true;
}

struct plugin {
    std::string path;
    std::unique_ptr<headlinehost::pluginhost> library;
};

}  // namespace

int main(int argc, char** argv) {
    int rounds = 15;
    double batchms = 20;
    std::vector<plugin> plugins;
    std::vector<std::string> lists;
    bool inlists = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (!inlists && a == "--rounds" && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        } else if (!inlists && a == "--batch" && i + 1 < argc) {
            batchms = std::atof(argv[++i]);
        } else if (!inlists && a == "--") {
            inlists = true;
        } else if (inlists) {
            lists.push_back(a);
        } else {
            plugins.push_back({a, nullptr});
        }
    }
    if (plugins.empty() || lists.empty() || rounds < 1 || batchms <= 0) {
        std::fputs("usage: timeexecute [--rounds N] [--batch MS] PLUGIN... -- LIST...\n", stderr);
        return 2;
    }
    for (auto& p : plugins) {
        headlinehost::hosterror error;
        p.library = std::make_unique<headlinehost::pluginhost>();
        if (!p.library->open(p.path, error)) {
            std::fprintf(stderr, "timeexecute: cannot load %s: %s\n", p.path.c_str(), headline::describehosterror(error).c_str());
            return 1;
        }
    }

    std::printf("%-16s %-24s %12s %12s %14s\n", "list", "plugin", "us/execute", "us/floor", "execute/floor");
    int status = 0;
    for (const auto& list : lists) {
        // The text, from every plug-in alike; the floor copies its length.
        std::string text;
        if (!executecall(plugins[0].library->exports(), list, &text)) {
            std::fprintf(stderr, "timeexecute: %s does not convert %s\n", plugins[0].path.c_str(), list.c_str());
            return 1;
        }
        bool same = true;
        for (const auto& p : plugins) {
            std::string other;
            if (!executecall(p.library->exports(), list, &other) || other != text) {
                std::fprintf(stderr, "timeexecute: %s gives other text on %s\n", p.path.c_str(), list.c_str());
                same = false;
            }
        }
        if (!same) {
            status = 1;
            continue;
        }
        // A batch: as many floor calls as take about batchms.
        long calls = 1;
        for (;;) {
            const auto start = clocktype::now();
            for (long c = 0; c < calls; ++c) floorcall(list.c_str(), text.size());
            const double us = microsecondssince(start);
            if (us >= batchms * 1000 || calls >= (1L << 24)) {
                calls = std::max(1L, static_cast<long>(static_cast<double>(calls) * batchms * 1000 / us));
                break;
            }
            calls *= 4;
        }
        const std::size_t sides = plugins.size() + 1;  // the floor is the last
        std::vector<std::vector<double>> percall(sides), ratio(plugins.size());
        bool failed = false;
        for (int round = 0; round <= rounds && !failed; ++round) {
            std::vector<double> us(sides);
            for (std::size_t step = 0; step < sides; ++step) {
                const std::size_t side = (static_cast<std::size_t>(round) + step) % sides;
                const auto start = clocktype::now();
                for (long c = 0; c < calls && !failed; ++c) {
                    failed = side < plugins.size() ? !executecall(plugins[side].library->exports(), list, nullptr)
                                                   : !floorcall(list.c_str(), text.size());
                }
                us[side] = microsecondssince(start) / static_cast<double>(calls);
            }
            if (round == 0) continue;  // warm-up
            for (std::size_t side = 0; side < sides; ++side) percall[side].push_back(us[side]);
            for (std::size_t p = 0; p < plugins.size(); ++p) ratio[p].push_back(us[p] / us[plugins.size()]);
        }
        if (failed) {
            std::fprintf(stderr, "timeexecute: a call failed on %s\n", list.c_str());
            status = 1;
            continue;
        }
        for (std::size_t p = 0; p < plugins.size(); ++p) {
            std::printf("%-16s %-24s %12.2f %12.2f %14.3f\n", list.c_str(), plugins[p].path.c_str(), median(percall[p]),
                        median(percall[plugins.size()]), median(ratio[p]));
        }
    }
    return status;
}
