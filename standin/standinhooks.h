/* Test hooks of the stand-in: counts of live blocks and failures on purpose.
 * Not part of the Windows interface; only tests include this. */
#ifndef HEADLINE_STANDIN_STANDINHOOKS_H
#define HEADLINE_STANDIN_STANDINHOOKS_H

#include "standin.h"

/* Blocks allocated and not yet freed, over the whole process. */
STANDIN_API long standinliveblocks(void);

/* Makes the `nth` GlobalAlloc or GlobalReAlloc from now (1 = the next),
 * counted together, return null; when `persistent` is set, every later one
 * fails too. 0 disarms. */
STANDIN_API void standinfailalloc(long nth, int persistent);

/* Whether an armed allocation failure has happened since it was armed. */
STANDIN_API int standinallocfailed(void);

/* While set, GlobalLock refuses every block. */
STANDIN_API void standinfaillock(int on);

#endif
