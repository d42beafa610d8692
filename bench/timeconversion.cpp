// timeconversion [--rounds N] LIST...: times, within one process, on each
// list already in memory,
//   formatlist  alone, on a fresh copy of the list (the copy not timed);
//   memchr      finding every LF of the same bytes, in a copy made the same
//               way: the floor of the one pass that formatlist must make;
//   convertlist whole, from the list's path, on the calling thread;
// in turn, for N rounds (default 5) after one warm-up, the first two in
// alternating order. Prints per list the median times, the median of the
// rounds' formatlist rate / memchr rate, and the text's length and hash,
// which every build must agree on.
//
// Plain C++ with std::chrono, so that the same program builds natively and
// for 32-bit Windows (bench/compare-32bit runs the two side by side).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "convertlist.h"

namespace {

using clocktype = std::chrono::steady_clock;

double millisecondssince(clocktype::time_point start) {
    return std::chrono::duration<double, std::milli>(clocktype::now() - start).count();
}

// The list as readlist leaves it: its bytes, two zero bytes, in a fresh
// buffer of the conversion's allocator.
std::optional<headline::bytes> loadedcopy(const std::string& list) {
    headline::bytes copy = headline::allocatebuffer(list.size() + 2, headline::newallocator);
    if (!copy.data) return std::nullopt;
    std::memcpy(copy.data.get(), list.data(), list.size());
    copy.data[list.size()] = 0;
    copy.data[list.size() + 1] = 0;
    copy.length = list.size();
    return copy;
}

// FNV-1a over the text.
std::uint64_t hashof(const headline::bytes& text) {
    std::uint64_t h = 0xCBF29CE484222325u;
    for (std::size_t i = 0; i < text.length; ++i) h = (h ^ static_cast<unsigned char>(text.data[i])) * 0x100000001B3u;
    return h;
}

std::size_t countlf(const char* from, std::size_t length) {
    std::size_t count = 0;
    const char* end = from + length;
    while (const void* lf = std::memchr(from, '\n', static_cast<std::size_t>(end - from))) {
        ++count;
        from = static_cast<const char*>(lf) + 1;
    }
    return count;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[(v.size() - 1) / 2];
}

struct timings {
    std::vector<double> format, scan, convert, scanperformat;
};

// One round on one list; false, saying why, when a conversion fails or
// gives other text than before.
bool timeround(const std::string& path, const std::string& list, bool scanfirst, std::size_t& textlength,
               std::uint64_t& texthash, std::size_t& lfs, timings& t) {
    const auto lead = headline::leadbytes932();
    double format = 0, scan = 0;
    for (int step = 0; step < 2; ++step) {
        auto copy = loadedcopy(list);
        if (!copy) {
            std::fprintf(stderr, "timeconversion: no memory for a copy of %s\n", path.c_str());
            return false;
        }
        if ((step == 0) == scanfirst) {
            const auto start = clocktype::now();
            const std::size_t count = countlf(copy->data.get(), copy->length);
            scan = millisecondssince(start);
            if (lfs != 0 && count != lfs) {
                std::fprintf(stderr, "timeconversion: memchr found %zu LFs in %s, then %zu\n", lfs, path.c_str(), count);
                return false;
            }
            lfs = count;
        } else {
            const auto start = clocktype::now();
            const auto text = headline::formatlist(std::move(*copy), lead);
            format = millisecondssince(start);
            if (!text) {
                std::fprintf(stderr, "timeconversion: formatlist cannot convert %s\n", path.c_str());
                return false;
            }
            if (textlength == static_cast<std::size_t>(-1)) {
                textlength = text->length;
                texthash = hashof(*text);
            } else if (text->length != textlength) {
                std::fprintf(stderr, "timeconversion: formatlist gave %zu bytes of %s, then %zu\n", textlength,
                             path.c_str(), text->length);
                return false;
            }
        }
    }
    const auto start = clocktype::now();
    const auto text = headline::convertlist(*headline::maketext(path.data(), path.size()), lead,
                                            headline::newallocator, headline::stdlistfileops, headline::listpiece);
    const double convert = millisecondssince(start);
    if (!text || text->length != textlength || hashof(*text) != texthash) {
        std::fprintf(stderr, "timeconversion: convertlist %s %s\n", text ? "gives other text than formatlist for" : "cannot convert",
                     path.c_str());
        return false;
    }
    t.format.push_back(format);
    t.scan.push_back(scan);
    t.convert.push_back(convert);
    t.scanperformat.push_back(scan / format);
    return true;
}

std::optional<std::string> readwhole(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return std::nullopt;
    std::string bytes;
    char piece[1 << 16];
    std::size_t got;
    while ((got = std::fread(piece, 1, sizeof piece, file)) > 0) bytes.append(piece, got);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    if (!ok) return std::nullopt;
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Every large buffer comes fresh from the system, as in a host that
    // converts once, whatever the sizes freed before.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024);
#endif
    int rounds = 5;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--rounds") == 0) {
        rounds = std::atoi(argv[2]);
        first = 3;
    }
    if (first >= argc || rounds < 1) {
        std::fputs("usage: timeconversion [--rounds N] LIST...\n", stderr);
        return 2;
    }
    std::printf("%-16s %10s %10s %16s %12s %12s %12s %10s %10s\n", "list", "bytes", "text", "text hash", "formatlist",
                "memchr", "convertlist", "formatlist/", "(MiB/s)");
    std::printf("%-16s %10s %10s %16s %12s %12s %12s %10s %10s\n", "", "", "", "", "ms", "ms", "ms", "memchr", "formatlist");
    int status = 0;
    for (int i = first; i < argc; ++i) {
        const std::string path = argv[i];
        const auto list = readwhole(path);
        if (!list) {
            std::fprintf(stderr, "timeconversion: cannot read %s\n", path.c_str());
            return 1;
        }
        std::string name = path.substr(path.find_last_of("/\\") + 1);
        std::size_t textlength = static_cast<std::size_t>(-1);
        std::uint64_t texthash = 0;
        std::size_t lfs = 0;
        timings t;
        bool ok = true;
        for (int round = 0; ok && round <= rounds; ++round) {
            ok = timeround(path, *list, round % 2 != 0, textlength, texthash, lfs, t);
            if (round == 0) t = {};  // warm-up
        }
        if (!ok) {
            std::printf("%-16s %10zu failed\n", name.c_str(), list->size());
            status = 1;
            continue;
        }
        const double format = median(t.format);
        std::printf("%-16s %10zu %10zu %016llx %12.3f %12.3f %12.3f %10.3f %10.0f\n", name.c_str(), list->size(),
                    textlength, static_cast<unsigned long long>(texthash), format, median(t.scan), median(t.convert),
                    median(t.scanperformat), static_cast<double>(list->size()) / (1 << 20) / (format / 1e3));
        std::fflush(stdout);
    }
    return status;
}
