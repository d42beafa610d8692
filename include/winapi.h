/* The one way to the Windows calls: the real header on Windows, the
 * stand-in elsewhere. Plain C too: hosts include it through headline.h.
 * The guard keeps the name it shipped with, which a host may test. */
#ifndef HEADLINE_PLUGIN_WINAPI_H
#define HEADLINE_PLUGIN_WINAPI_H

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include "standin.h"
#endif

#endif
