// makelists FOLDER [NAME...]: writes the benchmark's update lists (all, or
// those named) into FOLDER, for timing whole processes on them.
#include <cstdio>
#include <string>
#include <vector>

#include "lists.h"

int main(int argc, char** argv) {
    const auto lists = headline::bench::benchlists();
    std::vector<headline::bench::listspec> wanted;
    for (int i = 2; i < argc; ++i) {
        bool known = false;
        for (const auto& spec : lists)
            if (spec.name == argv[i]) {
                wanted.push_back(spec);
                known = true;
            }
        if (!known) argc = 0;  // usage
    }
    if (argc < 2) {
        std::fputs("usage: makelists FOLDER [NAME...]\nNAME is one of:", stderr);
        for (const auto& spec : lists) std::fprintf(stderr, " %s", spec.name.c_str());
        std::fputs("\n", stderr);
        return 2;
    }
    if (wanted.empty()) wanted = lists;
    int status = 0;
    for (const auto& spec : wanted) {
        const std::string path = std::string(argv[1]) + "/" + spec.name;
        if (!headline::bench::writelist(spec, path)) {
            std::fprintf(stderr, "makelists: cannot write %s\n", path.c_str());
            status = 1;
        }
    }
    return status;
}
