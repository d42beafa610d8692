// headlineview: an update list's headline text in a window, as a host shows
// it. It hosts headline.dll from its own folder (pluginhost/), shows the
// text a row a line in the system's ANSI code page, and beside it what
// headline --check finds in the list. The window is the classic one-file
// program: one small function a message. Every Windows call is the ANSI
// one, since the plug-in's text and paths are ANSI.
#include <windows.h>
#include <windowsx.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "findingrows.h"
#include "followlist.h"
#include "hostmessages.h"
#include "linepane.h"
#include "listlines.h"
#include "lookuplist.h"
#include "messages.h"
#include "pluginhost.h"
#include "programfolder.h"
#include "systemcodepage.h"
#include "textrows.h"
#include "viewermenu.h"
#include "viewerids.h"

namespace headlineview {
namespace {

using headline::msg;
using headline::say;

constexpr char windowclass[] = "headlineview";
constexpr char programname[] = "headlineview";
// Posted after a conversion, so that its rows are drawn before the check.
constexpr UINT checkmessage = WM_APP + 1;
constexpr int textpaneid = 1;
constexpr int checkpaneid = 2;
constexpr int statusid = 3;
constexpr int linepaneid = 4;
constexpr UINT_PTR followtimer = 1;
// Conversions in one reading of a list, for a text and findings of one
// version of a list that keeps changing.
constexpr int mosttries = 3;

// A check's result, and the list's status as it read it.
struct checked {
    bool ran = false;
    bool whole = false;  // checked whole, else `error` tells why not
    std::vector<findingrow> rows;
    std::string error;
    std::optional<headline::liststatus> read;
    listlines lines;  // the list as it read it, for the line pane
};

// Save text as proposes the list's name with this for its extension.
constexpr char textextension[] = ".headline.txt";
// The bar between the panes that the mouse drags, in pixels at 96 dpi.
constexpr int splitterpixels = 6;

struct viewer {
    HWND window = nullptr;
    HWND textpane = nullptr;   // the headline text, a row a line, drawn on demand
    HWND checkpane = nullptr;  // what headline --check finds
    HWND status = nullptr;
    HFONT font = nullptr;
    int dpi = 96;
    headlinehost::pluginhost plugin;
    std::string pluginerror;  // why no plug-in is loaded
    textrows text;
    std::string shown;  // the list whose text is shown
    std::string asked;  // the list last asked for: View > Reload converts it
    std::vector<findingrow> findings;
    std::string rowbuffer;  // a row's text as the pane asks for it
    HWND linepane = nullptr;  // the selected row's line of the list
    headline::leadbyteset lead;
    listlines lines;        // the list as the check read it: the findings' version
    std::string linesnote;  // why no line can be shown, where none can
    bool linesdiffer = false;  // the lines are of another version than the text
    listwatch watch;         // the shown list, on disk
    liststamp version;       // the shown list's status when its text was read
    bool steady = true;      // it stayed so from before the conversion to after it
    SYSTEMTIME readat = {};  // when the shown text was read
    unsigned long readings = 0;  // texts shown so far
    int tries = 0;               // conversions in this reading of the list
    bool rereading = false;      // converted again for its check: the tries go on
    std::optional<checked> held;  // a check of a later version than the text, for the next text
    std::string statusline;  // what the status line says
    int splittop = 0;        // where the splitter starts, under the text pane
    int checkheight = 0;     // the check pane's height as the splitter left it; 0 until dragged
    bool dragging = false;
    int dragoffset = 0;  // from the splitter's top to the mouse that drags it
    HWND tip = nullptr;  // a finding's cell, whole, when its column cuts it
    WNDPROC checkpaneproc = nullptr;  // the check pane's own procedure, under checkpanehook
    int tiprow = -1;  // the check pane's cell under the mouse
    int tipcolumn = -1;
    std::string tiptext;
    std::string nomemory;  // what the status line says when memory runs out
};
viewer app;

int scaled(int pixels) { return MulDiv(pixels, app.dpi, 96); }

void setstatus(const std::string& text) {
    app.statusline = text;
    SendMessageA(app.status, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// The name in a path, found as the code page's characters, not its bytes.
std::string filename(const std::string& path) { return path.substr(headlinehost::namestart(path)); }

void showtitle() {
    const std::string title = app.shown.empty() ? programname : filename(app.shown) + " - " + programname;
    SetWindowTextA(app.window, title.c_str());
}

// The text pane's one column is as wide as its longest row.
void fittextcolumn() {
    HDC dc = GetDC(app.textpane);
    HGDIOBJ old = SelectObject(dc, app.font);
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(app.textpane, dc);
    const auto width = static_cast<long long>(app.text.longest()) * metrics.tmAveCharWidth + scaled(16);
    RECT client;
    GetClientRect(app.textpane, &client);
    const long long least = client.right - client.left;
    SendMessageA(app.textpane, LVM_SETCOLUMNWIDTH, 0, static_cast<LPARAM>(width < least ? least : width > 32000 ? 32000 : width));
}

// The text's lines, until its check has read them.
void forgetlines() {
    app.lines.release();
    app.linesnote = checkpending();
    showlinenote(app.linepane, app.linesnote);
}

// Row `row`'s line of the list, byte `column` marked (0: none).
void showrowline(std::size_t row, std::uint64_t column) {
    if (!app.linesnote.empty())
        showlinenote(app.linepane, app.linesnote);
    else
        showlistline(app.linepane, app.lines, row + 1, column, app.linesdiffer);
}

// The line of the text pane's first selected row, if any, once the lines
// are read.
void showselectedline() {
    const auto row = static_cast<int>(SendMessageA(app.textpane, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (row >= 0 && app.linesnote.empty())
        showrowline(static_cast<std::size_t>(row), 0);
    else
        showlinenote(app.linepane, app.linesnote.empty() ? nolineselected() : app.linesnote);
}

// A finding's place as the check pane shows it: in characters as well.
std::string findingplace(const findingrow& row) {
    if (row.line == 0 || !app.lines.has(row.line)) return row.position;
    return placewithcharacter(row.position, charactercolumn(app.lines.line(row.line), row.column, app.lead));
}

// Each list opens at its start in both panes, sideways too: a pane keeps its
// sideways scroll through new rows otherwise (Wine's list view ignores
// SB_LEFT, so it is scrolled back by as much).
void scrolltostart(HWND pane) {
    const int sideways = GetScrollPos(pane, SB_HORZ);
    if (sideways != 0) SendMessageA(pane, LVM_SCROLL, static_cast<WPARAM>(static_cast<INT_PTR>(-sideways)), 0);
}

TOOLINFOA tipinfo() {
    TOOLINFOA tool = {};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_IDISHWND | TTF_TRANSPARENT;
    tool.hwnd = app.window;
    tool.uId = reinterpret_cast<UINT_PTR>(app.checkpane);
    tool.lpszText = app.tiptext.data();
    return tool;
}

void hidetip() {
    TOOLINFOA tool = tipinfo();
    if (app.tip != nullptr) SendMessageA(app.tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}

void clearfindings() {
    hidetip();
    app.findings.clear();
    SendMessageA(app.checkpane, LVM_DELETEALLITEMS, 0, 0);
}

void addfindingrow(const std::string& position, const std::string& message, LPARAM line) {
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = static_cast<int>(SendMessageA(app.checkpane, LVM_GETITEMCOUNT, 0, 0));
    item.pszText = const_cast<char*>(position.c_str());
    item.lParam = line;
    const auto row = static_cast<int>(SendMessageA(app.checkpane, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.iSubItem = 1;
    item.pszText = const_cast<char*>(message.c_str());
    SendMessageA(app.checkpane, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// When the shown text was read, in the status line's words.
std::string readtime() {
    char time[32];
    std::snprintf(time, sizeof time, "%02u:%02u:%02u", static_cast<unsigned>(app.readat.wHour),
                  static_cast<unsigned>(app.readat.wMinute), static_cast<unsigned>(app.readat.wSecond));
    return time;
}

std::string readnote() { return say(msg::readat, {readtime()}); }

void addtostatus(const std::string& words) { setstatus(say(msg::statusjoin, {app.statusline, words})); }

// A conversion of `path` failed at `stamp`: the followed list is not tried
// again until it changes again.
void triedlist(const std::string& path, const liststamp& stamp) {
    if (path == app.watch.path()) app.watch.tried(stamp);
}

// Converts `path` until the list stays the same from before a conversion to
// after it, at most mosttries conversions in one reading: a writer between
// the two changes its status. `stamp` is the status after the last,
// `steady` whether it held.
headlinehost::convertoutcome convertsteady(const std::string& path, headlinehost::textblock& text,
                                           headlinehost::hosterror& error, liststamp& stamp, bool& steady) {
    if (!app.rereading) app.tries = 0;
    for (;;) {
        const liststamp before = stamplist(path);
        const auto done = app.plugin.convert(path, text, error);
        stamp = stamplist(path);
        steady = before == stamp;
        ++app.tries;
        if (steady || app.tries >= mosttries || done == headlinehost::convertoutcome::broken) {
            if (done != headlinehost::convertoutcome::converted) triedlist(path, stamp);
            return done;
        }
        if (done == headlinehost::convertoutcome::converted) GlobalFree(text.block);
    }
}

// The shown text's list, as it was read, followed on disk from now on.
void followshown(const liststamp& stamp, bool steady) {
    app.version = stamp;
    app.steady = steady;
    GetLocalTime(&app.readat);
    ++app.readings;
    app.watch.follow(app.shown, stamp, steady);
}

// Where the text pane stands, kept over a reading of the same list: its
// selected rows (all, or up to mostkeptrows of them), its focus, its first
// row in view and how far it is scrolled across.
constexpr int mostkeptrows = 1000;

void setallrows(HWND pane, UINT state, UINT mask);

struct textplace {
    bool kept = false;
    bool all = false;
    std::vector<int> selected;
    int focused = -1;
    int top = 0;
    int across = 0;
};

textplace takeplace() {
    textplace place;
    place.kept = true;
    const auto rows = static_cast<int>(SendMessageA(app.textpane, LVM_GETITEMCOUNT, 0, 0));
    const auto selected = static_cast<int>(SendMessageA(app.textpane, LVM_GETSELECTEDCOUNT, 0, 0));
    place.all = rows > 0 && selected == rows;
    if (!place.all && selected <= mostkeptrows) {
        int at = -1;
        while ((at = static_cast<int>(
                    SendMessageA(app.textpane, LVM_GETNEXTITEM, static_cast<WPARAM>(at), LVNI_SELECTED))) >= 0)
            place.selected.push_back(at);
    }
    place.focused = static_cast<int>(SendMessageA(app.textpane, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    place.top = static_cast<int>(SendMessageA(app.textpane, LVM_GETTOPINDEX, 0, 0));
    place.across = GetScrollPos(app.textpane, SB_HORZ);
    return place;
}

void setrowstate(int row, UINT state) {
    LVITEMA item = {};
    item.stateMask = state;
    item.state = state;
    SendMessageA(app.textpane, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// The new text's rows counted: the place kept where its rows allow, or its
// top.
void showplace(const textplace& place) {
    const auto rows = static_cast<int>(app.text.rows());
    if (rows == 0) return;
    if (!place.kept) {
        SendMessageA(app.textpane, LVM_ENSUREVISIBLE, 0, FALSE);
        return;
    }
    if (place.all) setallrows(app.textpane, LVIS_SELECTED, LVIS_SELECTED);
    for (int row : place.selected)
        if (row < rows) setrowstate(row, LVIS_SELECTED);
    if (place.focused >= 0 && place.focused < rows) setrowstate(place.focused, LVIS_FOCUSED);
    RECT row = {};
    row.left = LVIR_BOUNDS;
    if (SendMessageA(app.textpane, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row))) {
        const auto top = static_cast<int>(SendMessageA(app.textpane, LVM_GETTOPINDEX, 0, 0));
        SendMessageA(app.textpane, LVM_SCROLL, 0, (place.top - top) * (row.bottom - row.top));
    }
    SendMessageA(app.textpane, LVM_SCROLL, static_cast<WPARAM>(place.across - GetScrollPos(app.textpane, SB_HORZ)), 0);
}

// What happened to a list that is not shown, and which list still is.
void tellnotshown(const std::string& what) {
    setstatus(app.shown.empty() ? what : say(msg::stillshowing, {what, filename(app.shown), readtime()}));
}

// Sets the state of every row of `pane` at once, its drawing held meanwhile
// and done once after: Wine's list view invalidates each row whose state
// changes, a call to its server each, tens of microseconds a row (Select
// all took 35 s on 919,300 rows).
void setallrows(HWND pane, UINT state, UINT mask) {
    LVITEMA item = {};
    item.stateMask = mask;
    item.state = state;
    SendMessageA(pane, WM_SETREDRAW, FALSE, 0);
    SendMessageA(pane, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
    SendMessageA(pane, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(pane, nullptr, TRUE);
}

// Converts `path` through the plug-in and shows its text; on failure the
// text shown stays, and the status line tells why.
void openlist(const std::string& path) {
    app.asked = path;
    if (!app.plugin.isopen()) {
        tellnotshown(say(msg::cannotconvertlist, {app.pluginerror, filename(path)}));
        return;
    }
    LARGE_INTEGER frequency, start, stop;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    headlinehost::textblock converted;
    headlinehost::hosterror error;
    liststamp stamp;
    bool steady = true;
    const auto done = convertsteady(path, converted, error, stamp, steady);
    QueryPerformanceCounter(&stop);
    if (done != headlinehost::convertoutcome::converted) {
        // The plug-in says nothing of a list it fails: it is looked at afresh.
        const std::string why = done == headlinehost::convertoutcome::broken
                                    ? headline::describehosterror(error)
                                    : headline::whyunreadable(path, headlinehost::probeblock);
        tellnotshown(say(msg::cannotconvertlist, {why, filename(path)}));
        return;
    }
    try {
        app.text.take(converted.block, converted.length);
    } catch (const std::bad_alloc&) {
        GlobalFree(converted.block);
        triedlist(path, stamp);
        tellnotshown(say(msg::cannotshow, {filename(path)}));
        return;
    }
    const textplace place = path == app.shown ? takeplace() : textplace();
    app.shown = path;
    followshown(stamp, steady);
    showtitle();
    // A new text: no row of the old one stays selected, and it shows from
    // its top; the same list read again keeps its place (showplace). The
    // old rows go first, and their states with them, in one step.
    SendMessageA(app.textpane, LVM_SETITEMCOUNT, 0, 0);
    setallrows(app.textpane, 0, LVIS_SELECTED | LVIS_FOCUSED);
    SendMessageA(app.textpane, LVM_SETITEMCOUNT, app.text.rows(), 0);
    if (!place.kept) scrolltostart(app.textpane);
    fittextcolumn();
    showplace(place);
    InvalidateRect(app.textpane, nullptr, TRUE);
    forgetlines();
    const double milliseconds = 1000.0 * static_cast<double>(stop.QuadPart - start.QuadPart) /
                                static_cast<double>(frequency.QuadPart);
    const auto rows = static_cast<unsigned long>(app.text.rows());
    char took[32];
    std::snprintf(took, sizeof took, "%.1f", milliseconds);
    std::string status = say(msg::statusjoin, {say(msg::shown, {std::to_string(rows), std::to_string(app.text.length()),
                                                                took, app.plugin.version(), filename(path)}),
                                               readnote()});
    if (!app.steady) status = say(msg::statusjoin, {status, say(msg::unsteady)});
    setstatus(status);
    clearfindings();
    PostMessageA(app.window, checkmessage, 0, 0);
}

// The shown list converted again at once, for a check that read it
// changed: the conversion then most likely reads what the check did, whose
// findings are held for it. True when a new text is shown (and its check
// follows).
bool rereadlist() {
    const unsigned long readings = app.readings;
    const std::string path = app.shown;
    app.rereading = true;
    openlist(path);
    app.rereading = false;
    return app.readings != readings;
}

bool ofshowntext(const checked& check) {
    return check.read && app.version.kind == liststamp::type::file && *check.read == app.version.status;
}

// The check pane, filled after the text is shown, from the same version of
// the list: a check that read the list otherwise has it converted again, a
// few times at most, and then the status line says that the two differ.
void oncheck() {
    clearfindings();
    checked check;
    if (app.held && ofshowntext(*app.held)) check = std::move(*app.held);
    app.held.reset();
    if (!check.ran) {
        check.ran = true;
        check.whole = checkintorows(app.shown, check.rows, check.error, check.read, check.lines);
    }
    // A check that failed where the list has changed since the text read it
    // failed on another version.
    const bool sameversion = ofshowntext(check) && (check.whole || stamplist(app.shown) == app.version);
    if (app.steady && !sameversion && app.tries < mosttries) {
        app.held = std::move(check);
        if (rereadlist()) return;
        check = std::move(*app.held);
        app.held.reset();
    }
    app.findings = std::move(check.rows);
    app.lines = std::move(check.lines);
    app.linesdiffer = !sameversion;
    app.linesnote = !check.whole                                       ? checknotread()
                    : app.lines.lines() == 0 && app.text.rows() > 0 ? linesnotindexed()
                                                                      : "";
    showselectedline();
    if (!check.whole) {
        addfindingrow("", say(msg::errorline, {check.error}), 0);
    } else {
        SendMessageA(app.checkpane, WM_SETREDRAW, FALSE, 0);
        for (const findingrow& row : app.findings)
            addfindingrow(findingplace(row), row.message, static_cast<LPARAM>(row.line));
        SendMessageA(app.checkpane, WM_SETREDRAW, TRUE, 0);
        scrolltostart(app.checkpane);
        InvalidateRect(app.checkpane, nullptr, TRUE);
    }
    // Where the text's own reading was unsteady, the status line says so already.
    if (app.steady && !sameversion) addtostatus(say(msg::differ));
}

// Bytes on the clipboard as text, exactly as given (CF_TEXT ends in a zero).
void copytoclipboard(const char* bytes, std::size_t length) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, length + 1);
    if (block == nullptr) {
        setstatus(say(msg::copynomemory));
        return;
    }
    auto* into = static_cast<char*>(GlobalLock(block));
    if (length > 0) std::memcpy(into, bytes, length);
    into[length] = 0;
    GlobalUnlock(block);
    if (!OpenClipboard(app.window)) {
        GlobalFree(block);
        setstatus(say(msg::clipboardbusy));
        return;
    }
    EmptyClipboard();
    if (SetClipboardData(CF_TEXT, block) == nullptr) GlobalFree(block);
    CloseClipboard();
}

// The selected rows of a pane, in order.
std::vector<std::size_t> selectedrows(HWND pane) {
    std::vector<std::size_t> rows;
    int at = -1;
    while ((at = static_cast<int>(SendMessageA(pane, LVM_GETNEXTITEM, static_cast<WPARAM>(at), LVNI_SELECTED))) >= 0)
        rows.push_back(static_cast<std::size_t>(at));
    return rows;
}

// The findings as headline --check writes them, a line each.
void copyfindings(const std::vector<std::size_t>& rows) {
    std::string lines;
    for (std::size_t i : rows)
        if (i < app.findings.size()) lines += formatreportline(app.shown, app.findings[i]) + "\r\n";
    copytoclipboard(lines.data(), lines.size());
}

// Whether every row of `pane` is selected, as after Select all: then Copy
// takes the text in one piece, not row by row (919,300 rows under Wine).
bool allselected(HWND pane) {
    const LRESULT rows = SendMessageA(pane, LVM_GETITEMCOUNT, 0, 0);
    return rows > 0 && SendMessageA(pane, LVM_GETSELECTEDCOUNT, 0, 0) == rows;
}

// Edit > Copy: the selected findings where the check pane has the focus,
// otherwise the selected rows with their line ends, the plug-in's bytes.
void oncopy() {
    if (GetFocus() == app.checkpane) {
        copyfindings(selectedrows(app.checkpane));
        return;
    }
    if (allselected(app.textpane)) {
        const std::string_view bytes = app.text.span(0, app.text.rows() - 1);
        copytoclipboard(bytes.data(), bytes.size());
        return;
    }
    std::string bytes;
    for (std::size_t i : selectedrows(app.textpane)) bytes += app.text.span(i, i);
    copytoclipboard(bytes.data(), bytes.size());
}

// Edit > Copy all: every row the text pane holds, with its line end.
void oncopyall() {
    const auto rows = static_cast<std::size_t>(SendMessageA(app.textpane, LVM_GETITEMCOUNT, 0, 0));
    const std::string_view bytes = rows > 0 ? app.text.span(0, rows - 1) : std::string_view();
    copytoclipboard(bytes.data(), bytes.size());
}

void oncopyfindings() {
    std::vector<std::size_t> rows(app.findings.size());
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = i;
    copyfindings(rows);
}

void onselectall() {
    setallrows(GetFocus() == app.checkpane ? app.checkpane : app.textpane, LVIS_SELECTED, LVIS_SELECTED);
}

// A file dialog's filter: the file type's words and *.txt, then every file.
std::string filterof(msg type) {
    std::string filter = say(type);
    filter += '\0';
    filter += "*.txt";
    filter += '\0';
    filter += say(msg::filterall);
    filter += '\0';
    filter += "*.*";
    filter += '\0';
    return filter;  // the string's own zero ends it twice
}

// A file dialog's settings, owned by the window, into `path`.
OPENFILENAMEA filedialog(char* path, DWORD size, const char* filter, DWORD flags) {
    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = app.window;
    dialog.lpstrFilter = filter;
    dialog.lpstrFile = path;
    dialog.nMaxFile = size;
    dialog.Flags = flags | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    return dialog;
}

// The folder of a path, without the separator after it unless it is the
// root ("" for a name alone).
std::string folderof(const std::string& path) {
    const std::size_t start = headlinehost::namestart(path);
    if (start == 0) return {};
    return path.substr(0, start > 1 && path[start - 2] != ':' ? start - 1 : start);
}

// The name Save text as proposes: the list's, updates.headline.txt for
// updates.txt. A '.' is never the second byte of a character.
std::string textname(const std::string& list) {
    std::string name = filename(list);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name + textextension;
}

// File > Open starts in the folder of the list last asked for.
void onopen() {
    char path[MAX_PATH * 4] = {};
    const std::string filter = filterof(msg::filterlists);
    OPENFILENAMEA dialog = filedialog(path, sizeof path, filter.c_str(), OFN_FILEMUSTEXIST);
    const std::string folder = folderof(app.asked);
    if (!folder.empty()) dialog.lpstrInitialDir = folder.c_str();
    if (GetOpenFileNameA(&dialog)) openlist(path);
}

// File > Save text as: the whole text as the plug-in returned it, to a name
// proposed beside the list.
void onsavetext() {
    if (app.shown.empty()) return;
    char path[MAX_PATH * 4] = {};
    std::snprintf(path, sizeof path, "%s", textname(app.shown).c_str());
    const std::string filter = filterof(msg::filtertext);
    OPENFILENAMEA dialog = filedialog(path, sizeof path, filter.c_str(), OFN_OVERWRITEPROMPT);
    dialog.lpstrDefExt = "txt";
    const std::string folder = folderof(app.shown);
    if (!folder.empty()) dialog.lpstrInitialDir = folder.c_str();
    if (!GetSaveFileNameA(&dialog)) return;
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const auto length = static_cast<DWORD>(app.text.length());
    const bool saved = file != INVALID_HANDLE_VALUE && WriteFile(file, app.text.all().data(), length, &written, nullptr) &&
                       written == length;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    setstatus(saved ? say(msg::savedtext, {std::to_string(length), filename(path)})
                    : say(msg::cannotsave, {filename(path)}));
}

// A finding selected: its line's headline, selected and in view.
void showfindingline(int finding) {
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = finding;
    if (!SendMessageA(app.checkpane, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) || item.lParam <= 0) return;
    const auto row = static_cast<std::size_t>(item.lParam) - 1;
    if (row < app.text.rows()) {
        setallrows(app.textpane, 0, LVIS_SELECTED | LVIS_FOCUSED);
        LVITEMA state = {};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(app.textpane, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
        SendMessageA(app.textpane, LVM_ENSUREVISIBLE, row, FALSE);
    }
    // After the row's own selection, which shows its line unmarked.
    const auto at = static_cast<std::size_t>(finding);
    if (at < app.findings.size()) showrowline(row, app.findings[at].column);
}

// The mouse over the check pane: a tip shown goes when the mouse leaves its
// cell, and the pane is told when the mouse comes to rest.
void ontipmove(int x, int y) {
    LVHITTESTINFO hit = {};
    hit.pt = {x, y};
    SendMessageA(app.checkpane, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    if (hit.iItem != app.tiprow || hit.iSubItem != app.tipcolumn) hidetip();
    app.tiprow = hit.iItem;
    app.tipcolumn = hit.iSubItem;
    TRACKMOUSEEVENT track = {sizeof track, TME_HOVER | TME_LEAVE, app.checkpane, HOVER_DEFAULT};
    TrackMouseEvent(&track);
}

// The mouse at rest on a cell that its column cuts short: the cell's text
// whole, just under it.
void ontiphover() {
    if (app.tiprow < 0 || app.tipcolumn < 0) return;
    char text[4096] = {};
    LVITEMA item = {};
    item.iSubItem = app.tipcolumn;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(app.checkpane, LVM_GETITEMTEXTA, static_cast<WPARAM>(app.tiprow), reinterpret_cast<LPARAM>(&item));
    const LRESULT width = SendMessageA(app.checkpane, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(text));
    const LRESULT column = SendMessageA(app.checkpane, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(app.tipcolumn), 0);
    if (width + scaled(12) <= column) return;  // it fits, with the margins the pane draws
    RECT cell = {};
    cell.top = app.tipcolumn;
    cell.left = LVIR_LABEL;
    SendMessageA(app.checkpane, LVM_GETSUBITEMRECT, static_cast<WPARAM>(app.tiprow), reinterpret_cast<LPARAM>(&cell));
    POINT under = {cell.left, cell.bottom};
    ClientToScreen(app.checkpane, &under);
    app.tiptext = text;
    TOOLINFOA tool = tipinfo();
    SendMessageA(app.tip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageA(app.tip, TTM_TRACKPOSITION, 0, MAKELPARAM(under.x, under.y));
    SendMessageA(app.tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
}

// The check pane's procedure: the list view's own, with the tip's mouse
// before it.
LRESULT CALLBACK checkpanehook(HWND pane, UINT message, WPARAM wparam, LPARAM lparam) {
    try {
        switch (message) {
        case WM_MOUSEMOVE: ontipmove(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)); break;
        case WM_MOUSEHOVER: ontiphover(); break;
        case WM_MOUSELEAVE:
        case WM_MOUSEWHEEL:
        case WM_VSCROLL:
        case WM_HSCROLL:
        case WM_KEYDOWN:
        case WM_LBUTTONDOWN:
            hidetip();
            app.tiprow = -1;
            break;
        default: break;
        }
    } catch (const std::bad_alloc&) {
        hidetip();
    }
    return CallWindowProcA(app.checkpaneproc, pane, message, wparam, lparam);
}

void maketip() {
    app.tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0,
                              0, app.window, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (app.tip == nullptr) return;
    TOOLINFOA tool = tipinfo();
    SendMessageA(app.tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageA(app.tip, TTM_SETMAXTIPWIDTH, 0, scaled(640));
    SendMessageA(app.tip, WM_SETFONT, reinterpret_cast<WPARAM>(app.font), FALSE);
    app.checkpaneproc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(app.checkpane, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(checkpanehook)));
}

HWND makepane(int id, DWORD style) {
    HWND pane = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "",
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | style, 0, 0, 0, 0,
                                app.window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr),
                                nullptr);
    SendMessageA(pane, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    SendMessageA(pane, WM_SETFONT, reinterpret_cast<WPARAM>(app.font), FALSE);
    return pane;
}

void addcolumn(HWND pane, int index, const char* heading, int width) {
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<char*>(heading);
    column.cx = scaled(width);
    SendMessageA(pane, LVM_INSERTCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

// The system's message font, in the system's ANSI character set, so that
// the list's double-byte characters are drawn as a host would draw them.
HFONT makefont() {
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof metrics;
    LOGFONTA face = {};
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) face = metrics.lfMessageFont;
    else face.lfHeight = -scaled(12);
    face.lfCharSet = DEFAULT_CHARSET;
    return CreateFontIndirectA(&face);
}

bool oncreate(HWND window) {
    app.window = window;
    app.font = makefont();
    app.textpane = makepane(textpaneid, LVS_OWNERDATA | LVS_NOCOLUMNHEADER);
    addcolumn(app.textpane, 0, say(msg::columnheadline).c_str(), 600);
    app.checkpane = makepane(checkpaneid, LVS_SINGLESEL);
    addcolumn(app.checkpane, 0, say(msg::columnplace).c_str(), 130);
    addcolumn(app.checkpane, 1, say(msg::columnfinding).c_str(), 900);
    maketip();
    app.status = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, window,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(statusid)), GetModuleHandleA(nullptr),
                                 nullptr);
    SendMessageA(app.status, WM_SETFONT, reinterpret_cast<WPARAM>(app.font), FALSE);
    app.lead = headline::readsystemleadbytes();
    if (registerlinepane(GetModuleHandleA(nullptr))) app.linepane = makelinepane(window, linepaneid, app.font);
    showlinenote(app.linepane, nolineselected());
    DragAcceptFiles(window, TRUE);
    SetTimer(window, followtimer, followtick, nullptr);
    headlinehost::hosterror error;
    if (app.plugin.start(headlinehost::pluginbesideprogram(), programname, error)) {
        setstatus(say(msg::viewerready, {app.plugin.version()}));
    } else {
        app.pluginerror = headline::describehosterror(error);
        setstatus(app.pluginerror);
    }
    return app.textpane != nullptr && app.checkpane != nullptr && app.status != nullptr && app.linepane != nullptr;
}

// The check pane's height in `room` pixels: as the splitter left it, else a
// quarter of the room and at least 80 scaled pixels; either pane keeps 40,
// besides the line pane.
int checkpaneheight(int room) {
    const int least = scaled(40);
    int check = app.checkheight > 0 ? app.checkheight : room / 4 > scaled(80) ? room / 4 : scaled(80);
    const int most = room - linepaneheight(app.linepane) - scaled(splitterpixels) - least;
    if (check > most) check = most;
    return check < least ? least : check;
}

int statusheight() {
    RECT bar;
    GetWindowRect(app.status, &bar);
    return bar.bottom - bar.top;
}

// The text pane above, the line pane under it, the splitter, the check
// pane below it, the status line at the foot.
void onsize(int width, int height) {
    SendMessageA(app.status, WM_SIZE, 0, 0);
    const int room = height - statusheight();
    const int check = checkpaneheight(room);
    const int line = linepaneheight(app.linepane);
    const int text = room - check - line - scaled(splitterpixels);
    const int textheight = text > 0 ? text : 0;
    app.splittop = textheight + line;
    MoveWindow(app.textpane, 0, 0, width, textheight, TRUE);
    MoveWindow(app.linepane, 0, textheight, width, line, TRUE);
    MoveWindow(app.checkpane, 0, app.splittop + scaled(splitterpixels), width, check, TRUE);
    if (app.text.rows() > 0) fittextcolumn();
}

// The splitter is the one part of the window's own client area that the
// panes and the status line leave bare.
bool onsplitter(int y) { return y >= app.splittop && y < app.splittop + scaled(splitterpixels); }

bool onsetcursor(HWND over, int hit) {
    if (over != app.window || hit != HTCLIENT) return false;
    SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_SIZENS)));
    return true;
}

void onbuttondown(int y) {
    if (!onsplitter(y)) return;
    app.dragging = true;
    app.dragoffset = y - app.splittop;
    SetCapture(app.window);
}

// The splitter dragged: the check pane takes the room below it.
void onmousemove(int y) {
    if (!app.dragging) return;
    RECT client;
    GetClientRect(app.window, &client);
    app.checkheight = client.bottom - statusheight() - (y - app.dragoffset) - scaled(splitterpixels);
    onsize(client.right, client.bottom);
    app.checkheight = checkpaneheight(client.bottom - statusheight());
}

void onbuttonup() {
    if (!app.dragging) return;
    app.dragging = false;
    ReleaseCapture();
}

// A drop of several lists opens the first, and says so.
void ondropfiles(HDROP drop) {
    char path[MAX_PATH * 4] = {};
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    const UINT n = DragQueryFileA(drop, 0, path, sizeof path);
    DragFinish(drop);
    if (n == 0) return;
    openlist(std::string(path, n));
    if (count > 1) setstatus(say(msg::onlyfirst, {std::to_string(count), app.statusline}));
}

void oncommand(int id) {
    switch (id) {
    case IDM_OPEN: onopen(); break;
    case IDM_SAVETEXT: onsavetext(); break;
    case IDM_EXIT: DestroyWindow(app.window); break;
    case IDM_COPY: oncopy(); break;
    case IDM_COPYALL: oncopyall(); break;
    case IDM_COPYFINDINGS: oncopyfindings(); break;
    case IDM_SELECTALL: onselectall(); break;
    case IDM_RELOAD:
        if (!app.asked.empty()) openlist(app.asked);
        break;
    default: break;
    }
}

// A row's text, as the text pane asks for it when it draws the row.
void ongetdispinfo(NMLVDISPINFOA& info) {
    if (!(info.item.mask & LVIF_TEXT)) return;
    const auto row = app.text.row(static_cast<std::size_t>(info.item.iItem));
    app.rowbuffer.assign(row.data(), row.size());
    info.item.pszText = app.rowbuffer.data();
}

LRESULT onnotify(NMHDR& header) {
    if (header.idFrom == textpaneid && header.code == LVN_GETDISPINFOA) {
        ongetdispinfo(reinterpret_cast<NMLVDISPINFOA&>(header));
    } else if (header.idFrom == textpaneid && header.code == LVN_ITEMCHANGED) {
        const auto& change = reinterpret_cast<NMLISTVIEW&>(header);
        if (change.iItem >= 0 && (change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED))
            showrowline(static_cast<std::size_t>(change.iItem), 0);
    } else if (header.idFrom == checkpaneid && header.code == LVN_ITEMCHANGED) {
        const auto& change = reinterpret_cast<NMLISTVIEW&>(header);
        if ((change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED)) showfindingline(change.iItem);
    }
    return 0;
}

// The shown list converted again once it has changed and then kept still.
void onfollowtimer() {
    if (app.shown.empty() || !app.watch.due(GetTickCount())) return;
    const std::string path = app.shown;
    openlist(path);
}

void ondestroy() {
    KillTimer(app.window, followtimer);
    app.watch.stop();
    app.plugin.close();
    app.text.release();
    if (app.font != nullptr) DeleteObject(app.font);
    PostQuitMessage(0);
}

LRESULT handlemessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CREATE: return oncreate(window) ? 0 : -1;
    case WM_SIZE: onsize(LOWORD(lparam), HIWORD(lparam)); return 0;
    case WM_SETFOCUS: SetFocus(app.textpane); return 0;
    case WM_SETCURSOR:
        if (onsetcursor(reinterpret_cast<HWND>(wparam), LOWORD(lparam))) return TRUE;
        return DefWindowProcA(window, message, wparam, lparam);
    case WM_LBUTTONDOWN: onbuttondown(GET_Y_LPARAM(lparam)); return 0;
    case WM_MOUSEMOVE: onmousemove(GET_Y_LPARAM(lparam)); return 0;
    case WM_LBUTTONUP: onbuttonup(); return 0;
    case WM_CAPTURECHANGED: app.dragging = false; return 0;
    case WM_DROPFILES: ondropfiles(reinterpret_cast<HDROP>(wparam)); return 0;
    case WM_COMMAND: oncommand(LOWORD(wparam)); return 0;
    case WM_NOTIFY: return onnotify(*reinterpret_cast<NMHDR*>(lparam));
    case checkmessage: oncheck(); return 0;
    case WM_TIMER:
        if (wparam == followtimer) onfollowtimer();
        return 0;
    case WM_DESTROY: ondestroy(); return 0;
    default: return DefWindowProcA(window, message, wparam, lparam);
    }
}

// No exception may leave a window procedure: Windows's frames lie between
// it and the message loop. Memory that runs out is told, the window lives.
LRESULT CALLBACK windowproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    try {
        return handlemessage(window, message, wparam, lparam);
    } catch (const std::bad_alloc&) {
        // The words were had at start: saying them now could need memory.
        SendMessageA(app.status, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(app.nomemory.c_str()));
        return 0;
    }
}

// Tab and Shift+Tab move between the panes.
bool movedfocus(const MSG& message) {
    if (message.message != WM_KEYDOWN || message.wParam != VK_TAB) return false;
    if (message.hwnd != app.textpane && message.hwnd != app.checkpane) return false;
    SetFocus(message.hwnd == app.textpane ? app.checkpane : app.textpane);
    return true;
}

}  // namespace
}  // namespace headlineview

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    using namespace headlineview;
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSEXA type = {};
    type.cbSize = sizeof type;
    type.lpfnWndProc = windowproc;
    type.hInstance = instance;
    type.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
    type.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);  // the splitter's, all that shows of it
    type.lpszClassName = windowclass;
    if (!RegisterClassExA(&type)) return 1;
    HDC screen = GetDC(nullptr);
    app.dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    app.nomemory = say(msg::memorytextstays);
    HWND window = CreateWindowExA(0, windowclass, programname, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  scaled(800), scaled(560), nullptr, makemenu(), instance, nullptr);
    if (window == nullptr) return 1;
    ShowWindow(window, show);
    UpdateWindow(window);
    // The list named on the command line, in the ANSI code page.
    if (__argc > 1) openlist(__argv[1]);
    HACCEL accelerators = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(IDR_ACCELERATORS));
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (movedfocus(message) || TranslateAcceleratorA(window, accelerators, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}
