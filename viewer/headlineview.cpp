// headlineview: an update list's headline text in a window, as a host shows
// it. It hosts headline.dll from its own folder (pluginhost/), shows the
// text a row a line in the system's ANSI code page, and beside it what
// headline --check finds in the list. The window is the classic one-file
// program: one small function a message. Every Windows call is the ANSI
// one, since the plug-in's text and paths are ANSI.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "checkrows.h"
#include "linepane.h"
#include "listlines.h"
#include "lookuplist.h"
#include "pluginhost.h"
#include "systemcodepage.h"
#include "textrows.h"
#include "viewerids.h"

namespace headlineview {
namespace {

constexpr char windowclass[] = "headlineview";
constexpr char programname[] = "headlineview";
// Posted after a conversion, so that its rows are drawn before the check.
constexpr UINT checkmessage = WM_APP + 1;
constexpr int textpaneid = 1;
constexpr int checkpaneid = 2;
constexpr int statusid = 3;
constexpr int linepaneid = 4;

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
    std::vector<checkrow> findings;
    std::string rowbuffer;  // a row's text as the pane asks for it
    HWND linepane = nullptr;  // the selected row's line of the list
    headline::leadbyteset lead;
    listlines lines;        // the list as the check read it: the findings' version
    std::string linesnote;  // why no line can be shown, where none can
};
viewer app;

int scaled(int pixels) { return MulDiv(pixels, app.dpi, 96); }

void setstatus(const std::string& text) { SendMessageA(app.status, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text.c_str())); }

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
        showlistline(app.linepane, app.lines, row + 1, column);
}

// A finding's place as the check pane shows it: in characters as well.
std::string findingplace(const checkrow& row) {
    if (row.line == 0 || !app.lines.has(row.line)) return row.position;
    return placewithcharacter(row.position, charactercolumn(app.lines.line(row.line), row.column, app.lead));
}

void clearfindings() {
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

// Converts `path` through the plug-in and shows its text; on failure the
// text shown stays, and the status line tells why.
void openlist(const std::string& path) {
    app.asked = path;
    const std::string keeping = app.shown.empty() ? "" : "; still showing " + filename(app.shown);
    if (!app.plugin.isopen()) {
        setstatus(path + ": cannot convert: " + app.pluginerror + keeping);
        return;
    }
    LARGE_INTEGER frequency, start, stop;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    headlinehost::textblock converted;
    std::string error;
    const auto done = app.plugin.convert(path, converted, error);
    QueryPerformanceCounter(&stop);
    if (done != headlinehost::conversion::converted) {
        // The plug-in says nothing of a list it fails: it is looked at afresh.
        const std::string why = done == headlinehost::conversion::broken
                                    ? error
                                    : headline::whyunreadable(path, headlinehost::canallocateblock);
        setstatus(path + ": cannot convert: " + why + keeping);
        return;
    }
    try {
        app.text.take(converted.block, converted.length);
    } catch (const std::bad_alloc&) {
        GlobalFree(converted.block);
        setstatus(path + ": cannot show it: memory ran out" + keeping);
        return;
    }
    app.shown = path;
    showtitle();
    // A new text: no row of the old one stays selected, and it shows from its top.
    LVITEMA unselected = {};
    unselected.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(app.textpane, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&unselected));
    SendMessageA(app.textpane, LVM_SETITEMCOUNT, app.text.rows(), 0);
    if (app.text.rows() > 0) SendMessageA(app.textpane, LVM_ENSUREVISIBLE, 0, FALSE);
    fittextcolumn();
    InvalidateRect(app.textpane, nullptr, TRUE);
    forgetlines();
    const double milliseconds = 1000.0 * static_cast<double>(stop.QuadPart - start.QuadPart) /
                                static_cast<double>(frequency.QuadPart);
    char figures[160];
    std::snprintf(figures, sizeof figures, ": %lu %s, %lu bytes of text, converted in %.1f ms; plug-in ",
                  static_cast<unsigned long>(app.text.rows()), app.text.rows() == 1 ? "line" : "lines",
                  static_cast<unsigned long>(app.text.length()), milliseconds);
    setstatus(filename(path) + figures + app.plugin.version());
    clearfindings();
    PostMessageA(app.window, checkmessage, 0, 0);
}

// The check pane, filled after the text is shown.
void oncheck() {
    clearfindings();
    std::string error;
    const bool checked = checkrows(app.shown, app.findings, error, app.lines);
    app.linesnote = !checked ? checknotread() : app.lines.lines() == 0 && app.text.rows() > 0 ? linesnotindexed() : "";
    showlinenote(app.linepane, app.linesnote);
    if (!checked) {
        addfindingrow("", "error: " + error, 0);
        return;
    }
    SendMessageA(app.checkpane, WM_SETREDRAW, FALSE, 0);
    for (const checkrow& row : app.findings)
        addfindingrow(findingplace(row), row.message, static_cast<LPARAM>(row.line));
    SendMessageA(app.checkpane, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(app.checkpane, nullptr, TRUE);
}

// Bytes on the clipboard as text, exactly as given (CF_TEXT ends in a zero).
void copytext(const char* bytes, std::size_t length) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, length + 1);
    if (block == nullptr) {
        setstatus("cannot copy: memory ran out");
        return;
    }
    auto* into = static_cast<char*>(GlobalLock(block));
    if (length > 0) std::memcpy(into, bytes, length);
    into[length] = 0;
    GlobalUnlock(block);
    if (!OpenClipboard(app.window)) {
        GlobalFree(block);
        setstatus("cannot copy: the clipboard is busy");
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
        if (i < app.findings.size()) lines += commandline(app.shown, app.findings[i]) + "\r\n";
    copytext(lines.data(), lines.size());
}

// Edit > Copy: the selected findings where the check pane has the focus,
// otherwise the selected rows with their line ends, the plug-in's bytes.
void oncopy() {
    if (GetFocus() == app.checkpane) {
        copyfindings(selectedrows(app.checkpane));
        return;
    }
    std::string bytes;
    for (std::size_t i : selectedrows(app.textpane)) bytes += app.text.span(i, i);
    copytext(bytes.data(), bytes.size());
}

// Edit > Copy all: every row the text pane holds, with its line end.
void oncopyall() {
    const auto rows = static_cast<std::size_t>(SendMessageA(app.textpane, LVM_GETITEMCOUNT, 0, 0));
    const std::string_view bytes = rows > 0 ? app.text.span(0, rows - 1) : std::string_view();
    copytext(bytes.data(), bytes.size());
}

void oncopyfindings() {
    std::vector<std::size_t> rows(app.findings.size());
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = i;
    copyfindings(rows);
}

void onselectall() {
    HWND pane = GetFocus() == app.checkpane ? app.checkpane : app.textpane;
    LVITEMA item = {};
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    SendMessageA(pane, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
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

void onopen() {
    char path[MAX_PATH * 4] = {};
    OPENFILENAMEA dialog =
        filedialog(path, sizeof path, "Update lists (*.txt)\0*.txt\0All files\0*.*\0", OFN_FILEMUSTEXIST);
    if (GetOpenFileNameA(&dialog)) openlist(path);
}

// File > Save text as: the whole text as the plug-in returned it.
void onsavetext() {
    if (app.shown.empty()) return;
    char path[MAX_PATH * 4] = {};
    OPENFILENAMEA dialog =
        filedialog(path, sizeof path, "Headline text (*.txt)\0*.txt\0All files\0*.*\0", OFN_OVERWRITEPROMPT);
    dialog.lpstrDefExt = "txt";
    if (!GetSaveFileNameA(&dialog)) return;
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const auto length = static_cast<DWORD>(app.text.length());
    const bool saved = file != INVALID_HANDLE_VALUE && WriteFile(file, app.text.all().data(), length, &written, nullptr) &&
                       written == length;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    setstatus(saved ? filename(path) + ": saved the text, " + std::to_string(length) + " bytes"
                    : std::string(path) + ": cannot save the text");
}

// A finding selected: its line's headline, selected and in view.
void showfindingline(int finding) {
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = finding;
    if (!SendMessageA(app.checkpane, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) || item.lParam <= 0) return;
    const auto row = static_cast<std::size_t>(item.lParam) - 1;
    if (row < app.text.rows()) {
        LVITEMA state = {};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(app.textpane, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(app.textpane, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
        SendMessageA(app.textpane, LVM_ENSUREVISIBLE, row, FALSE);
    }
    // After the row's own selection, which shows its line unmarked.
    const auto at = static_cast<std::size_t>(finding);
    if (at < app.findings.size()) showrowline(row, app.findings[at].column);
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
    addcolumn(app.textpane, 0, "Headline", 600);
    app.checkpane = makepane(checkpaneid, LVS_SINGLESEL);
    addcolumn(app.checkpane, 0, "Line:Column", 130);
    addcolumn(app.checkpane, 1, "Finding (headline --check)", 900);
    app.status = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, window,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(statusid)), GetModuleHandleA(nullptr),
                                 nullptr);
    SendMessageA(app.status, WM_SETFONT, reinterpret_cast<WPARAM>(app.font), FALSE);
    app.lead = headline::readsystemleadbytes();
    if (registerlinepane(GetModuleHandleA(nullptr))) app.linepane = makelinepane(window, linepaneid, app.font);
    showlinenote(app.linepane, nolineselected());
    DragAcceptFiles(window, TRUE);
    if (app.plugin.start(headlinehost::pluginbesideprogram(), programname, app.pluginerror)) {
        setstatus("plug-in " + app.plugin.version() + ": open an update list (File > Open, or drop it here)");
    } else {
        setstatus(app.pluginerror);
    }
    return app.textpane != nullptr && app.checkpane != nullptr && app.status != nullptr && app.linepane != nullptr;
}

// The text pane above, the line pane and the check pane below it, the
// status line at the foot.
void onsize(int width, int height) {
    SendMessageA(app.status, WM_SIZE, 0, 0);
    RECT bar;
    GetWindowRect(app.status, &bar);
    const int room = height - (bar.bottom - bar.top);
    const int check = room / 4 > scaled(80) ? room / 4 : scaled(80);
    const int line = linepaneheight(app.linepane);
    const int text = room - check - line > 0 ? room - check - line : 0;
    MoveWindow(app.textpane, 0, 0, width, text, TRUE);
    MoveWindow(app.linepane, 0, text, width, line, TRUE);
    MoveWindow(app.checkpane, 0, text + line, width, check, TRUE);
    if (app.text.rows() > 0) fittextcolumn();
}

void ondropfiles(HDROP drop) {
    char path[MAX_PATH * 4] = {};
    const UINT n = DragQueryFileA(drop, 0, path, sizeof path);
    DragFinish(drop);
    if (n > 0) openlist(std::string(path, n));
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

void ondestroy() {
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
    case WM_DROPFILES: ondropfiles(reinterpret_cast<HDROP>(wparam)); return 0;
    case WM_COMMAND: oncommand(LOWORD(wparam)); return 0;
    case WM_NOTIFY: return onnotify(*reinterpret_cast<NMHDR*>(lparam));
    case checkmessage: oncheck(); return 0;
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
        SendMessageA(app.status, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>("memory ran out; the text shown stays"));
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
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    type.lpszMenuName = MAKEINTRESOURCEA(IDR_MAINMENU);
    type.lpszClassName = windowclass;
    if (!RegisterClassExA(&type)) return 1;
    HDC screen = GetDC(nullptr);
    app.dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    HWND window = CreateWindowExA(0, windowclass, programname, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  scaled(800), scaled(560), nullptr, nullptr, instance, nullptr);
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
