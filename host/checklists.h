// headline --check: tells what the conversion will drop or garble in update
// lists, one diagnostic a finding, as compilers write them.
#ifndef HEADLINE_HOST_CHECKLISTS_H
#define HEADLINE_HOST_CHECKLISTS_H

#include <cstddef>
#include <string>
#include <vector>

namespace headline {

// Diagnostics shown for one list; the rest are counted.
inline constexpr std::size_t shownperlist = 100;

// Checks each list under the system code page's lead bytes, as the plug-in
// reads them, writing the diagnostics and a summary line a list to standard
// output and lists that cannot be read to standard error. 0 when no list
// has a finding, else 1.
int checklists(const std::vector<std::string>& lists);

}  // namespace headline

#endif
