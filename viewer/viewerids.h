/* The menu commands of headlineview and their accelerators, shared by the
 * resource script and the window's code, which builds the menus. */
#ifndef HEADLINE_VIEWER_VIEWERIDS_H
#define HEADLINE_VIEWER_VIEWERIDS_H

#define IDR_ACCELERATORS 101

#define IDM_OPEN 1001
#define IDM_SAVETEXT 1002
#define IDM_EXIT 1003
#define IDM_COPY 1101
#define IDM_COPYALL 1102
#define IDM_COPYFINDINGS 1103
#define IDM_SELECTALL 1104
#define IDM_RELOAD 1201

#endif
