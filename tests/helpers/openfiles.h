// Open file descriptors of this process, to show that a call closed all it
// opened. Linux only: it lists /proc/self/fd.
#ifndef HEADLINE_TESTS_OPENFILES_H
#define HEADLINE_TESTS_OPENFILES_H

#include <dirent.h>

namespace headline::test {

inline int openfiles() {
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr) return -1;
    int count = 0;
    while (readdir(folder) != nullptr) ++count;
    closedir(folder);
    return count;  // the same "." , ".." and the listing's own each time
}

}  // namespace headline::test

#endif
