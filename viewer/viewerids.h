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

/* What the line pane answers, for a program that drives the window: the
 * bytes of the line it shows, as they are, copied to the wparam bytes at
 * lparam in the viewer's own memory (its count returned; WM_GETTEXT passes
 * through the code page between processes); and the byte column it marks
 * (0 for none). WM_APP + 0x101 and + 0x102. */
#define LINEPANE_GETBYTES 0x8101
#define LINEPANE_GETMARK 0x8102

#endif
