// writefloor [--fromlist | --window] LIST LENGTH: what a conversion of
// LIST into LENGTH bytes of text must do, as a whole process: read the
// list into fresh memory with one read, write a fresh buffer of LENGTH
// bytes once, and hand it to standard output. With --fromlist: the same
// read, then LENGTH bytes of the list itself handed out (the list over
// again where the text is longer), with no scan of it and no copy. With
// --window, what no conversion can do with less: the list read a piece at
// a time into one window of 512 KiB, which stays in the cache and is
// touched once, then a fresh buffer of LENGTH bytes written once and handed
// out. bench/compare-floor times the headline process against all three.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    const bool fromlist = argc > 1 && std::strcmp(argv[1], "--fromlist") == 0;
    const bool window = argc > 1 && std::strcmp(argv[1], "--window") == 0;
    const bool option = fromlist || window;
    if (argc != (option ? 4 : 3)) {
        std::fputs("usage: writefloor [--fromlist | --window] LIST LENGTH\n", stderr);
        return 2;
    }
    const char* path = argv[option ? 2 : 1];
    const auto length = static_cast<std::size_t>(std::stoull(argv[option ? 3 : 2]));
    std::FILE* file = std::fopen(path, "rb");
    struct stat st {};
    if (file == nullptr || fstat(fileno(file), &st) != 0) {
        std::fprintf(stderr, "writefloor: cannot read %s\n", path);
        return 1;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    if (window) {
        constexpr std::size_t piece = std::size_t{256} << 10;
        auto* into = static_cast<char*>(std::malloc(2 * piece));
        unsigned char seen = 0;
        for (std::size_t left = size; into != nullptr && left > 0;) {
            const std::size_t part = left < piece ? left : piece;
            if (std::fread(into, 1, part, file) != part) {
                std::fprintf(stderr, "writefloor: cannot read %s\n", path);
                return 1;
            }
            seen = static_cast<unsigned char>(seen ^ into[part / 2]);  // so that the reads cannot be left out
            left -= part;
        }
        std::fclose(file);
        auto* text = static_cast<char*>(std::malloc(length + 1));
        if (into == nullptr || text == nullptr) {
            std::fputs("writefloor: no memory\n", stderr);
            return 1;
        }
        std::memset(text, seen, length);
        text[length] = 0;
        const bool written = std::fwrite(text, 1, length, stdout) == length;
        std::free(text);
        std::free(into);
        return written ? 0 : 1;
    }
    auto* list = static_cast<char*>(std::malloc(size + 2));
    if (list == nullptr || std::fread(list, 1, size, file) != size) {
        std::fprintf(stderr, "writefloor: cannot read %s\n", path);
        return 1;
    }
    std::fclose(file);
    bool written = true;
    if (fromlist) {
        if (length > 0 && size == 0) {
            std::fputs("writefloor: no list to write text from\n", stderr);
            return 1;
        }
        for (std::size_t left = length; written && left > 0;) {
            const std::size_t part = left < size ? left : size;
            written = std::fwrite(list, 1, part, stdout) == part;
            left -= part;
        }
    } else {
        auto* text = static_cast<char*>(std::malloc(length + 1));
        if (text == nullptr) {
            std::fputs("writefloor: no memory for the text\n", stderr);
            return 1;
        }
        std::memset(text, list[size / 2], length);  // from the list, so that the read cannot be left out
        text[length] = 0;
        written = std::fwrite(text, 1, length, stdout) == length;
        std::free(text);
    }
    std::free(list);
    return written ? 0 : 1;
}
