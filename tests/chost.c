/* A host written in plain C, as a host author writes one against the
 * shipped header: it loads the DLL by path, finds the exports by name
 * through the header's own declarations and converts a list.
 *   chost DLL LIST EXPECTED
 * Exit status 0 when the text matches the bytes of EXPECTED. */
#include <stdio.h>
#include <string.h>

#include "headline.h"

/* The lengths are 32 bits and a block handle is as wide as a pointer, on
 * 32-bit and 64-bit Windows alike. */
typedef char lengthis32bits[sizeof(headlineint) == 4 ? 1 : -1];
typedef char handleispointerwide[sizeof(HGLOBAL) == sizeof(void*) ? 1 : -1];

typedef HGLOBAL(__cdecl* getversionfunc)(headlineint*);
typedef headlineint(__cdecl* loadfunc)(HGLOBAL);
typedef headlineint(__cdecl* unloadfunc)(void);
typedef HGLOBAL(__cdecl* executefunc)(HGLOBAL, headlineint*);

static int failed(const char* what) {
    fprintf(stderr, "chost: %s\n", what);
    return 1;
}

int main(int argc, char** argv) {
    HMODULE dll;
    getversionfunc getversionp;
    loadfunc loadp;
    unloadfunc unloadp;
    executefunc executep;
    headlineint length;
    HGLOBAL block, result;
    char* text;
    static char expected[4096];
    size_t expectedlength;
    FILE* file;
    int same;

    if (argc != 4) return failed("usage: chost DLL LIST EXPECTED");
    dll = LoadLibraryA(argv[1]);
    if (dll == NULL) return failed("cannot load the DLL");
    /* The pointer casts go through FARPROC, as Windows hosts do. */
    getversionp = (getversionfunc)(void (*)(void))GetProcAddress(dll, "getversion");
    loadp = (loadfunc)(void (*)(void))GetProcAddress(dll, "load");
    unloadp = (unloadfunc)(void (*)(void))GetProcAddress(dll, "unload");
    executep = (executefunc)(void (*)(void))GetProcAddress(dll, "execute");
    if (!getversionp || !loadp || !unloadp || !executep) return failed("an export is missing");

    length = 0;
    block = getversionp(&length);
    if (block == NULL || length != 12) return failed("getversion gave no 12-byte text");
    text = (char*)GlobalLock(block);
    same = memcmp(text, "HEADLINE/1.0", 13) == 0;
    GlobalUnlock(block);
    GlobalFree(block);
    if (!same) return failed("getversion's text is not HEADLINE/1.0");
    if (loadp(NULL) != 1) return failed("load did not return 1");

    length = (headlineint)strlen(argv[2]);
    block = GlobalAlloc(GMEM_FIXED, (SIZE_T)length);
    if (block == NULL) return failed("no memory");
    memcpy(GlobalLock(block), argv[2], (size_t)length);
    GlobalUnlock(block);
    result = executep(block, &length);
    if (result == NULL || result == block) return failed("execute failed");

    file = fopen(argv[3], "rb");
    if (file == NULL) return failed("cannot open EXPECTED");
    expectedlength = fread(expected, 1, sizeof expected, file);
    fclose(file);
    text = (char*)GlobalLock(result);
    same = (size_t)length == expectedlength && memcmp(text, expected, expectedlength) == 0 && text[length] == 0;
    GlobalUnlock(result);
    GlobalFree(result);
    if (!same) return failed("execute's text differs from EXPECTED");
    if (unloadp() != 1) return failed("unload did not return 1");
    FreeLibrary(dll);
    return 0;
}
