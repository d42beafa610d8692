// headline --check: tells what the conversion will drop or garble in update
// lists, one diagnostic a finding, as compilers write them.
#ifndef HEADLINE_HOST_PRINTCHECKS_H
#define HEADLINE_HOST_PRINTCHECKS_H

#include <string>
#include <vector>

namespace headline {

// Checks each list under the system code page's lead bytes, as the plug-in
// reads them, writing each list's report (reportlist.h) to standard output
// and why a list cannot be read to standard error. 0 when no list has a
// finding, else 1.
int printchecks(const std::vector<std::string>& lists);

}  // namespace headline

#endif
