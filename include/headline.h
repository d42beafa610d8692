/* The plug-in's interface: four functions with C linkage, the C calling
 * convention and plain names, loaded by a host from headline.dll (Windows)
 * or headline.so (elsewhere).
 *
 * Data crosses in global memory blocks (HGLOBAL). A block the host passes to
 * `load` or `execute` is the plug-in's for the call: it frees it or returns
 * it. A block the plug-in returns is the host's, to free with GlobalFree.
 * A text block holds the text and one zero byte; the length beside it
 * counts the text only. Nothing is kept between calls; any export may be
 * called at any time, from any thread, in any order, and runs wholly on
 * the thread that calls it. */
/* The guard keeps the name it shipped with, which a host may test. */
#ifndef HEADLINE_PLUGIN_HEADLINE_H
#define HEADLINE_PLUGIN_HEADLINE_H

#include "winapi.h"

#ifdef _WIN32
typedef long headlineint;
#else
#include <stdint.h>
typedef int32_t headlineint;
#endif

#if defined(_WIN32)
#define HEADLINE_EXPORT /* the export list is headline.def */
#elif defined(__GNUC__)
#define HEADLINE_EXPORT __attribute__((visibility("default")))
#else
#define HEADLINE_EXPORT
#endif

/* The interface version this header describes: what getversion returns,
 * and what a host written against it expects. */
#define HEADLINE_INTERFACE_VERSION "HEADLINE/1.0"

#ifdef __cplusplus
extern "C" {
#endif

/* The interface version.
 * length: written with 12 on success, 0 on failure; may be null.
 * Returns a new 13-byte block holding HEADLINE_INTERFACE_VERSION and a zero
 * byte, owned by the caller; null when it cannot be allocated. */
HEADLINE_EXPORT HGLOBAL __cdecl getversion(headlineint* length);

/* Announces the host. block: freed unless null (the plug-in takes it over);
 * a host may pass more arguments, which are not read. Returns 1. */
HEADLINE_EXPORT headlineint __cdecl load(HGLOBAL block);

/* Announces that the host is done. Returns 1. */
HEADLINE_EXPORT headlineint __cdecl unload(void);

/* Converts the update list at a path into headline text.
 * path: a block whose first *length bytes are the path, in the system's
 *   ANSI code page; it need not hold a zero byte (one inside the length
 *   ends the path early). Ownership passes to the plug-in for the call.
 * length: on entry the path's byte count.
 * On success: returns a new block (the caller's) holding the text and a
 *   zero byte, frees `path`, and writes the text's byte count to *length.
 *   The text's block is allocated before `path` is freed, so that the two
 *   handles always differ: a host tells success from failure by the
 *   handle, and a heap may give a freed block's handle to the next block.
 * On failure (the list cannot be read, memory runs out, a null length, a
 *   negative length, or one beyond the block's size): returns `path`
 *   itself, untouched and still the caller's, and leaves *length as it was.
 *   A null `path` gives null.
 * The whole call runs on the calling thread: the plug-in starts no thread,
 * takes no lock and waits for nothing of its own. */
HEADLINE_EXPORT HGLOBAL __cdecl execute(HGLOBAL path, headlineint* length);

#ifdef __cplusplus
}
#endif

#endif
