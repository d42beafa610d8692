// The line pane: one list line as the check read it, drawn byte for byte
// in the system's ANSI code page, each field on a tint of its own, the
// fields the headline keeps underlined, each TAB and CR as a mark, and a
// finding's place marked. It answers WM_GETTEXT with the line's bytes as
// they are (or, where no line is shown, with the note that says why).
#ifndef HEADLINE_VIEWER_LINEPANE_H
#define HEADLINE_VIEWER_LINEPANE_H

#include <windows.h>

#include <cstdint>
#include <string>

#include "listlines.h"

namespace headlineview {

// Registers the pane's window class; false when it cannot be.
bool registerlinepane(HINSTANCE instance);
HWND makelinepane(HWND parent, int id, HFONT font);
// Its height for `font`: a row of text and its marks.
int linepaneheight(HWND pane);

// Shows line `line` (from 1) of `lines`, which stay as they are while it
// is shown, its byte `column` (from 1; 0 for none) marked: the character
// it falls in highlighted, or a caret where it is the line's end.
// `otherversion`: the lines are of another version of the list than the
// headline text, which the pane says.
void showlistline(HWND pane, const listlines& lines, std::uint64_t line, std::uint64_t column,
                  bool otherversion = false);
// Shows no line, and why.
void showlinenote(HWND pane, const std::string& note);

// The pane's words, and the check pane's place of a finding in characters.
std::string nolineselected();
std::string checkpending();
std::string notinchecked(std::uint64_t line);
std::string checknotread();
std::string linesnotindexed();
std::string placewithcharacter(const std::string& position, std::uint64_t character);

}  // namespace headlineview

#endif
