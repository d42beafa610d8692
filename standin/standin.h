/* A stand-in for the few Windows calls the plug-in and its hosts make, for
 * systems without <windows.h>. It is a shared library that the plug-in and
 * every host link, as KERNEL32 is on Windows, so that a block allocated on
 * one side can be freed on the other.
 *
 * Global memory: only GMEM_FIXED blocks, whose handle is their address.
 * GlobalSize may report more than was asked for (sizes are rounded up), as
 * Windows allows. Handles that did not come from GlobalAlloc, or that were
 * freed, are refused: GlobalLock gives null, GlobalSize 0, GlobalFree hands
 * the handle back.
 *
 * Code pages: the system code page is 932 (Shift_JIS). */
#ifndef HEADLINE_STANDIN_STANDIN_H
#define HEADLINE_STANDIN_STANDIN_H

#include <stddef.h>

/* Each function is exported with C linkage, as KERNEL32's are. */
#if defined(__cplusplus)
#define STANDIN_LINKAGE extern "C"
#else
#define STANDIN_LINKAGE
#endif
#if defined(__GNUC__)
#define STANDIN_API STANDIN_LINKAGE __attribute__((visibility("default")))
#else
#define STANDIN_API STANDIN_LINKAGE
#endif

#define WINAPI
#define __cdecl

typedef void* HGLOBAL;
typedef int BOOL;
typedef unsigned int UINT;
typedef size_t SIZE_T;
typedef unsigned char BYTE;

#define TRUE 1
#define FALSE 0
#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define MAX_DEFAULTCHAR 2
#define MAX_LEADBYTES 12

typedef struct _cpinfo {
    UINT MaxCharSize;
    BYTE DefaultChar[MAX_DEFAULTCHAR];
    BYTE LeadByte[MAX_LEADBYTES]; /* pairs of inclusive ranges, ended by 0, 0 */
} CPINFO;

/* A block of at least `bytes` bytes, or null. Only GMEM_FIXED is taken. */
STANDIN_API HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes);
/* The block, cut to `bytes` where it lies; null, the block as it was, when
 * it would have to grow or move, for any flags but 0, or a handle that is
 * no live block. */
STANDIN_API HGLOBAL WINAPI GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags);
/* The block's first byte, or null for a handle that is no live block. */
STANDIN_API void* WINAPI GlobalLock(HGLOBAL block);
/* TRUE while the block stays locked; fixed blocks never do, so FALSE. */
STANDIN_API BOOL WINAPI GlobalUnlock(HGLOBAL block);
/* Null when freed; the handle itself when it is no live block. */
STANDIN_API HGLOBAL WINAPI GlobalFree(HGLOBAL block);
/* The usable size, at least what was asked; 0 for no live block. */
STANDIN_API SIZE_T WINAPI GlobalSize(HGLOBAL block);

/* 932. */
STANDIN_API UINT WINAPI GetACP(void);
/* Fills `info` for code page 932; FALSE for any other code page. */
STANDIN_API BOOL WINAPI GetCPInfo(UINT codepage, CPINFO* info);

#endif
