// makelists FOLDER [NAME...]: writes update lists into FOLDER, for timing
// whole processes on them: those named (as "realistic-64M" or "blank-32M"),
// or else all that the benchmark uses.
#include <cstdio>
#include <string>
#include <vector>

#include "generatedlists.h"

int main(int argc, char** argv) {
    std::vector<headline::bench::listshape> wanted;
    for (int i = 2; i < argc; ++i) {
        const auto shape = headline::bench::namedlist(argv[i]);
        if (!shape) {
            std::fprintf(stderr, "makelists: %s is no list name\n", argv[i]);
            argc = 0;
            break;
        }
        wanted.push_back(*shape);
    }
    if (argc < 2) {
        std::fputs("usage: makelists FOLDER [NAME...]\n"
                   "NAME: realistic, blank or longfields, a dash and a size in MiB with M or KiB with K, as blank-32M\n",
                   stderr);
        return 2;
    }
    if (wanted.empty()) wanted = headline::bench::benchlists();
    int status = 0;
    for (const auto& shape : wanted) {
        const std::string path = std::string(argv[1]) + "/" + shape.name;
        if (!headline::bench::writelist(shape, path)) {
            std::fprintf(stderr, "makelists: cannot write %s\n", path.c_str());
            status = 1;
        }
    }
    return status;
}
