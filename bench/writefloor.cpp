// writefloor LIST LENGTH: what any conversion of LIST into LENGTH bytes of
// text must do, as a whole process: read the list into fresh memory with
// one read, write a fresh buffer of LENGTH bytes once, and hand it to
// standard output. bench/compare-floor times the headline process
// against it.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: writefloor LIST LENGTH\n", stderr);
        return 2;
    }
    const auto length = static_cast<std::size_t>(std::stoull(argv[2]));
    std::FILE* file = std::fopen(argv[1], "rb");
    struct stat st {};
    if (file == nullptr || fstat(fileno(file), &st) != 0) {
        std::fprintf(stderr, "writefloor: cannot read %s\n", argv[1]);
        return 1;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    auto* list = static_cast<char*>(std::malloc(size + 2));
    auto* text = list != nullptr ? static_cast<char*>(std::malloc(length + 1)) : nullptr;
    if (text == nullptr || std::fread(list, 1, size, file) != size) {
        std::fprintf(stderr, "writefloor: cannot read %s\n", argv[1]);
        return 1;
    }
    std::fclose(file);
    std::memset(text, list[size / 2], length);  // from the list, so that the read cannot be left out
    text[length] = 0;
    const bool written = std::fwrite(text, 1, length, stdout) == length;
    std::free(text);
    std::free(list);
    return written ? 0 : 1;
}
