// Replaces the global operator new and delete of a test program with ones
// that count live allocations and can fail on purpose.
#ifndef HEADLINE_TESTS_COUNTINGNEW_H
#define HEADLINE_TESTS_COUNTINGNEW_H

namespace headline::test {

// Allocations made through operator new and not yet deleted.
long liveallocations();

// Makes the `nth` operator new from now (1 = the next) throw; with
// `persistent`, every later one too. 0 disarms.
void failallocation(long nth, bool persistent);

// Whether an armed failure has happened since it was armed.
bool allocationfailed();

}  // namespace headline::test

#endif
