// headlineview's menu bar, built at start in the catalog's words
// (messages/catalog.inc), so that it speaks the user's language as every
// other word of the window does.
#ifndef HEADLINE_VIEWER_VIEWERMENU_H
#define HEADLINE_VIEWER_VIEWERMENU_H

#include <windows.h>

namespace headlineview {

HMENU makemenu();

}  // namespace headlineview

#endif
