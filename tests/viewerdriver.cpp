// The viewer tested in a real window, as a person uses it: it starts
// headlineview.exe, waits for its window, and checks only what the window
// gives: the status line's text, the panes' row counts, and what the Edit
// menu's commands put on the clipboard. Expected texts come from
// headline.exe, run on the same lists.
//   viewerdriver VIEWER HEADLINE FAKEPLUGIN LIST PROBLEMS [--big | --soak [SECONDS]]
// FAKEPLUGIN: a DLL with the four exports that serves another version.
// --soak runs only the soak, by hand: a followed list rewritten every
// second for SECONDS (300), with the viewer's counters.
// LIST and PROBLEMS are update lists, as the command is given them (the
// check's lines name the list so); --big also opens a 64 MiB realistic
// list and reads its last row. Needs a display: under Wine, an X server
// (scripts/testwindows starts Xvfb). Prints the 64 MiB figures.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>
#include <shlobj.h>
#include <winternl.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "generatedlists.h"
#include "viewerids.h"
#include "viewermenu.h"

namespace {

using clock = std::chrono::steady_clock;
// Generous: under qemu a Wine process takes seconds to start.
constexpr auto windowwait = std::chrono::seconds(120);
constexpr auto statuswait = std::chrono::seconds(120);

int failures = 0;

void check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
    std::fflush(stdout);
    if (!ok) ++failures;
}

// Standard output of a command line, run to its end.
std::string capture(const std::string& commandline) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE reader = nullptr, writer = nullptr;
    if (!CreatePipe(&reader, &writer, &inherit, 0)) return {};
    SetHandleInformation(reader, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writer;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    std::string line = commandline;
    const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    CloseHandle(writer);
    std::string output;
    if (started) {
        char buffer[65536];
        DWORD n = 0;
        while (ReadFile(reader, buffer, sizeof buffer, &n, nullptr) && n > 0) output.append(buffer, n);
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(reader);
    return output;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Waits, bounded, until `done` holds; false when it never did.
bool waitfor(const std::function<bool()>& done, clock::duration bound) {
    const auto until = clock::now() + bound;
    while (!done()) {
        if (clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

struct viewerwindow {
    PROCESS_INFORMATION process = {};
    HWND window = nullptr;
    HWND textpane = nullptr;
    HWND checkpane = nullptr;
    HWND status = nullptr;
};

// A visible top-level window of one process and one class.
struct findwindowof {
    DWORD processid;
    const char* classname;
    HWND found;
};

BOOL CALLBACK matchwindow(HWND window, LPARAM into) {
    auto& search = *reinterpret_cast<findwindowof*>(into);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (owner == search.processid && std::strcmp(name, search.classname) == 0 && IsWindowVisible(window)) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

// Starts `program` with `list` (none when empty) and waits for its window.
bool startviewer(const std::string& program, const std::string& list, viewerwindow& viewer) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    std::string line = quoted(program) + (list.empty() ? "" : " " + quoted(list));
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &viewer.process))
        return false;
    findwindowof search = {viewer.process.dwProcessId, "headlineview", nullptr};
    waitfor([&] {
        EnumWindows(matchwindow, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr || WaitForSingleObject(viewer.process.hProcess, 0) == WAIT_OBJECT_0;
    }, windowwait);
    viewer.window = search.found;
    if (viewer.window == nullptr) return false;
    viewer.textpane = GetDlgItem(viewer.window, 1);
    viewer.checkpane = GetDlgItem(viewer.window, 2);
    viewer.status = FindWindowExA(viewer.window, nullptr, STATUSCLASSNAMEA, nullptr);
    return viewer.textpane != nullptr && viewer.checkpane != nullptr && viewer.status != nullptr;
}

// startviewer, told as `what`; where no window appears, the process is
// ended and false returned.
bool openviewer(const std::string& program, const std::string& list, viewerwindow& viewer, const std::string& what) {
    const bool started = startviewer(program, list, viewer);
    check(started, what);
    if (!started && viewer.process.hProcess != nullptr) TerminateProcess(viewer.process.hProcess, 1);
    return started;
}

bool alive(const viewerwindow& viewer) {
    DWORD_PTR answer = 0;
    return IsWindow(viewer.window) &&
           SendMessageTimeoutA(viewer.window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer) != 0;
}

std::string windowtext(HWND window) {
    char text[1024] = {};
    DWORD_PTR n = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 10000, &n);
    return text;
}

std::string statustext(const viewerwindow& viewer) { return windowtext(viewer.status); }

bool statushas(const viewerwindow& viewer, const std::string& part) {
    return waitfor([&] { return statustext(viewer).find(part) != std::string::npos; }, statuswait);
}

// Whether `status` is the status line of a list shown: its lines first,
// then its name, then when it was read.
bool statusof(const std::string& status, std::size_t lines, const std::string& name) {
    const std::string start = std::to_string(lines) + (lines == 1 ? " line, " : " lines, ");
    return status.rfind(start, 0) == 0 && status.find(": " + name + "; read at ") != std::string::npos;
}

bool statusshows(const viewerwindow& viewer, std::size_t lines, const std::string& name) {
    return waitfor([&] { return statusof(statustext(viewer), lines, name); }, statuswait);
}

int rowcount(HWND pane) { return static_cast<int>(SendMessageA(pane, LVM_GETITEMCOUNT, 0, 0)); }

bool openclipboard() {
    return waitfor([] { return OpenClipboard(nullptr) != 0; }, std::chrono::seconds(10));
}

long long millisecondssince(clock::time_point start) {
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - start).count());
}

// Runs the menu command `command` in the viewer, waiting until it is done;
// the milliseconds it took.
long long runcommand(const viewerwindow& viewer, int command) {
    const auto start = clock::now();
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(viewer.window, WM_COMMAND, static_cast<WPARAM>(command), 0, SMTO_ABORTIFHUNG, 120000, &answer);
    return millisecondssince(start);
}

// The clipboard's text after the viewer ran the menu command `command`
// (empty first, so that nothing older passes for it); `took` gets the
// milliseconds the command took.
std::string copied(const viewerwindow& viewer, int command, long long* took = nullptr) {
    if (!openclipboard()) return "(the clipboard stays busy)";
    EmptyClipboard();
    CloseClipboard();
    const long long ran = runcommand(viewer, command);
    if (took != nullptr) *took = ran;
    if (!openclipboard()) return "(the clipboard stays busy)";
    std::string text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const auto* bytes = static_cast<const char*>(GlobalLock(data))) {
            text = bytes;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// `text` cut into lines, each ended by `end` alone; false where the last
// lacks its end or a line holds a CR or an LF of its own.
bool splitlines(const std::string& text, const std::string& end, std::vector<std::string>& lines) {
    lines.clear();
    for (std::size_t at = 0; at < text.size();) {
        const auto ends = text.find(end, at);
        if (ends == std::string::npos) return false;
        lines.push_back(text.substr(at, ends - at));
        if (lines.back().find_first_of("\r\n") != std::string::npos) return false;
        at = ends + end.size();
    }
    return true;
}

std::size_t linecount(const std::string& text) {
    std::size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

// A WM_DROPFILES as the shell builds it: DROPFILES, then each path ended
// by a zero and an empty one, in ANSI. Built in the viewer's own memory,
// since a handle of this process means nothing there; the viewer frees it
// with DragFinish.
bool dropfiles(const viewerwindow& viewer, const std::vector<std::string>& paths) {
    std::string block(sizeof(DROPFILES), '\0');
    DROPFILES header = {};
    header.pFiles = sizeof(DROPFILES);
    std::memcpy(block.data(), &header, sizeof header);
    for (const std::string& path : paths) block += path + '\0';
    block += '\0';
    void* remote = VirtualAllocEx(viewer.process.hProcess, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (remote == nullptr) return false;
    SIZE_T written = 0;
    if (!WriteProcessMemory(viewer.process.hProcess, remote, block.data(), block.size(), &written)) return false;
    return PostMessageA(viewer.window, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0) != 0;
}

bool dropfile(const viewerwindow& viewer, const std::string& path) { return dropfiles(viewer, {path}); }

// A list view message whose answer the viewer writes into `data`, which is
// held in the viewer's own memory for it and read back.
template <class T>
bool askpane(const viewerwindow& viewer, HWND pane, UINT message, WPARAM wparam, T& data) {
    void* remote = VirtualAllocEx(viewer.process.hProcess, nullptr, sizeof data, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (remote == nullptr) return false;
    SIZE_T n = 0;
    DWORD_PTR answer = 0;
    const bool asked =
        WriteProcessMemory(viewer.process.hProcess, remote, &data, sizeof data, &n) &&
        SendMessageTimeoutA(pane, message, wparam, reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 10000, &answer) &&
        answer != 0 && ReadProcessMemory(viewer.process.hProcess, remote, &data, sizeof data, &n);
    VirtualFreeEx(viewer.process.hProcess, remote, 0, MEM_RELEASE);
    return asked;
}

// Where a pane's first row starts sideways: 0 at the pane's start, less
// when the pane is scrolled to the right.
long rowleft(const viewerwindow& viewer, HWND pane) {
    RECT row = {};
    row.left = LVIR_BOUNDS;
    return askpane(viewer, pane, LVM_GETITEMRECT, 0, row) ? row.left : 1;
}

// A cell of the check pane, in the pane's client coordinates.
RECT cellrect(const viewerwindow& viewer, int row, int column) {
    RECT cell = {};
    cell.top = column;
    cell.left = LVIR_LABEL;
    if (!askpane(viewer, viewer.checkpane, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), cell)) return {};
    return cell;
}

// A cell's whole text, as the check pane holds it.
std::string celltext(const viewerwindow& viewer, int row, int column) {
    struct cell {
        LVITEMA item;
        char text[4096];
    } asked = {};
    auto* remote = static_cast<char*>(
        VirtualAllocEx(viewer.process.hProcess, nullptr, sizeof asked, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (remote == nullptr) return {};
    asked.item.iSubItem = column;
    asked.item.pszText = remote + offsetof(cell, text);
    asked.item.cchTextMax = sizeof asked.text;
    SIZE_T n = 0;
    DWORD_PTR answer = 0;
    if (WriteProcessMemory(viewer.process.hProcess, remote, &asked, sizeof asked, &n))
        SendMessageTimeoutA(viewer.checkpane, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote),
                            SMTO_ABORTIFHUNG, 10000, &answer);
    const bool read = ReadProcessMemory(viewer.process.hProcess, remote, &asked, sizeof asked, &n);
    VirtualFreeEx(viewer.process.hProcess, remote, 0, MEM_RELEASE);
    asked.text[sizeof asked.text - 1] = 0;
    return read && answer > 0 ? std::string(asked.text) : std::string();
}

// A child window's place in the viewer's client area.
RECT childrect(const viewerwindow& viewer, HWND child) {
    RECT place = {};
    GetWindowRect(child, &place);
    MapWindowPoints(HWND_DESKTOP, viewer.window, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

std::string fullpath(const std::string& path) {
    char full[MAX_PATH * 4];
    const DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return n > 0 && n < sizeof full ? std::string(full, n) : path;
}

std::string filename(const std::string& path) {
    const auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Selects row `row` of a pane, as a click on it would.
bool selectrow(const viewerwindow& viewer, HWND pane, int row) {
    LVITEMA item = {};
    item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
    return askpane(viewer, pane, LVM_SETITEMSTATE, static_cast<WPARAM>(row), item);
}

// The line pane's line, its bytes as they are (up to 64 KiB), which it
// copies into the viewer's memory; under 932 WM_GETTEXT between processes
// would pass them through the code page.
std::string panebytes(const viewerwindow& viewer, HWND pane) {
    constexpr std::size_t room = 1 << 16;
    void* remote = VirtualAllocEx(viewer.process.hProcess, nullptr, room, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (remote == nullptr) return "(no memory in the viewer)";
    DWORD_PTR n = 0;
    std::string bytes;
    SIZE_T read = 0;
    if (SendMessageTimeoutA(pane, LINEPANE_GETBYTES, room, reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 10000,
                            &n) &&
        n <= room) {
        bytes.resize(n);
        if (!ReadProcessMemory(viewer.process.hProcess, remote, bytes.data(), n, &read) || read != n) bytes = "(unread)";
    } else {
        bytes = "(no answer)";
    }
    VirtualFreeEx(viewer.process.hProcess, remote, 0, MEM_RELEASE);
    return bytes;
}

// The byte column the line pane marks, 0 for none.
std::size_t panemark(HWND pane) {
    DWORD_PTR column = 0;
    SendMessageTimeoutA(pane, LINEPANE_GETMARK, 0, 0, SMTO_ABORTIFHUNG, 10000, &column);
    return column;
}

// Closes the window as File > Exit does; the process must end by itself.
void closeviewer(viewerwindow& viewer) {
    if (viewer.window != nullptr) PostMessageA(viewer.window, WM_COMMAND, IDM_EXIT, 0);
    DWORD status = 1;
    const bool ended = WaitForSingleObject(viewer.process.hProcess, 60000) == WAIT_OBJECT_0 &&
                       GetExitCodeProcess(viewer.process.hProcess, &status) && status == 0;
    check(ended, "the viewer ends with status 0 on File > Exit");
    if (!ended) TerminateProcess(viewer.process.hProcess, 1);
    CloseHandle(viewer.process.hThread);
    CloseHandle(viewer.process.hProcess);
}

BOOL CALLBACK firstedit(HWND window, LPARAM into) {
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::strcmp(name, "Edit") != 0 || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(into) = window;
    return FALSE;
}

std::string readfile(const std::string& path) {
    std::string bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
        std::fclose(file);
    }
    return bytes;
}

// Line `line` (from 1) of a list's bytes, without its LF: as the check
// numbers lines.
std::string listline(const std::string& list, int line) {
    std::size_t at = 0;
    for (int n = 1; n < line && at != std::string::npos; ++n) {
        at = list.find('\n', at);
        if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos) return "(no such line)";
    return list.substr(at, list.find('\n', at) - at);
}

// The line pane on examples/problems.txt, its check shown: a headline row
// selected shows its list line, byte for byte; a finding selected shows
// its line, and the check pane gives its place in characters as well, the
// way the code page divides the line (932: a lead byte and the byte after
// it are one character; 1252 has none).
void testlinepane(const viewerwindow& viewer, const std::string& problems) {
    HWND pane = GetDlgItem(viewer.window, 4);
    check(pane != nullptr, "the window has a line pane");
    const std::string list = readfile(problems);
    // Row 2 (index 1): a TAB after a lead byte, which the pane keeps as it is.
    const std::string second = listline(list, 2);
    check(selectrow(viewer, viewer.textpane, 1) &&
              waitfor([&] { return panebytes(viewer, pane) == second; }, std::chrono::seconds(10)),
          "the second headline row shows the list's second line: " + panebytes(viewer, pane));
    check(panemark(pane) == 0, "with no place marked");
    struct place {
        const char* position;  // as headline --check gives it
        const char* shown;     // in the check pane
        int line;
        std::size_t column;
    };
    // Line 3's CR at byte 44 ends its text under either code page; line
    // 6's lead byte 0x83 before a space is a finding under 932 only; line
    // 4 lacks a field at its end.
    const place at932[] = {
        {"3:44", "3:44 (char 37)", 3, 44}, {"6:48", "6:48 (char 41)", 6, 48}, {"4:45", "4:45 (char 40)", 4, 45}};
    const place at1252[] = {{"3:44", "3:44 (char 44)", 3, 44}, {"4:45", "4:45 (char 45)", 4, 45}};
    const bool japanese = GetACP() == 932;
    const place* first = japanese ? at932 : at1252;
    const place* last = japanese ? std::end(at932) : std::end(at1252);
    const int rows = rowcount(viewer.checkpane);
    for (const place* p = first; p != last; ++p) {
        int row = 0;
        while (row < rows && celltext(viewer, row, 0).rfind(std::string(p->position) + " ", 0) != 0)
            ++row;
        check(row < rows, std::string("the check pane has a finding at ") + p->position);
        if (row == rows) continue;
        const std::string shown = celltext(viewer, row, 0);
        check(shown == p->shown, std::string("its place in characters: ") + shown + ", not " + p->shown);
        const std::string line = listline(list, p->line);
        check(selectrow(viewer, viewer.checkpane, row) &&
                  waitfor([&] { return panebytes(viewer, pane) == line; }, std::chrono::seconds(10)),
              "selecting it shows its list line: " + panebytes(viewer, pane));
        check(panemark(pane) == p->column, "and marks its place: byte " + std::to_string(panemark(pane)));
    }
}

// The file dialog that the menu command `command` opens, and its file name
// box; false when either never shows.
bool filedialogof(const viewerwindow& viewer, int command, HWND& dialog, HWND& name) {
    PostMessageA(viewer.window, WM_COMMAND, static_cast<WPARAM>(command), 0);
    findwindowof search = {viewer.process.dwProcessId, "#32770", nullptr};  // the dialog class
    waitfor([&] {
        EnumWindows(matchwindow, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
    }, windowwait);
    dialog = search.found;
    name = nullptr;
    if (dialog == nullptr) return false;
    waitfor([&] {
        EnumChildWindows(dialog, firstedit, reinterpret_cast<LPARAM>(&name));
        return name != nullptr;
    }, std::chrono::seconds(30));
    return name != nullptr;
}

// A file dialog answered as a person does: `typed` in its file name box
// (when not empty), then OK; the dialog is cancelled if the status line
// does not come to hold `told`.
void answerdialog(const viewerwindow& viewer, HWND dialog, HWND name, const std::string& typed, const std::string& told) {
    DWORD_PTR answer = 0;
    if (!typed.empty())
        SendMessageTimeoutA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()), SMTO_ABORTIFHUNG, 10000, &answer);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    if (!waitfor([&] { return statustext(viewer).find(told) != std::string::npos; }, std::chrono::seconds(30)))
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

// File > Save text as, as a person answers its dialog: the file name typed,
// then OK.
std::string savedtext(const viewerwindow& viewer, const std::string& path) {
    DeleteFileA(path.c_str());
    HWND dialog = nullptr, name = nullptr;
    if (!filedialogof(viewer, IDM_SAVETEXT, dialog, name)) return "(no file dialog)";
    answerdialog(viewer, dialog, name, path, "saved the text");
    return readfile(path);
}

// File > Save text as, its proposal taken: the name it proposes, and in
// `text` (the text expected) the text saved under that name in `folder`.
std::string savedproposed(const viewerwindow& viewer, const std::string& folder, std::string& text) {
    HWND dialog = nullptr, name = nullptr;
    if (!filedialogof(viewer, IDM_SAVETEXT, dialog, name)) return "(no file dialog)";
    const std::string proposed = windowtext(name);
    const std::string path = folder + "\\" + proposed;
    DeleteFileA(path.c_str());
    answerdialog(viewer, dialog, name, "", "saved the text, " + std::to_string(text.size()) + " bytes: " + proposed);
    text = readfile(path);
    DeleteFileA(path.c_str());
    return proposed;
}

// UTF-8 `text` in code page 932, as the viewer's ANSI calls give it there.
std::string in932(const std::string& text) {
    const int n = static_cast<int>(text.size());
    std::wstring wide(text.size(), L'\0');
    wide.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), n, wide.data(), n)));
    std::string into(wide.size() * 2, '\0');
    into.resize(static_cast<std::size_t>(WideCharToMultiByte(932, 0, wide.data(), static_cast<int>(wide.size()),
                                                             into.data(), static_cast<int>(into.size()), nullptr,
                                                             nullptr)));
    return into;
}

// A menu's words: a popup's by its place on the bar, a command's by its
// id; empty where the system cannot read that menu.
std::string menutext(HMENU menu, UINT item, UINT by) {
    char text[256] = {};
    GetMenuStringA(menu, item, text, sizeof text, by);
    return text;
}

// The menus and the status line in the language that the driver runs in,
// the viewer started under it: English, or Japanese at code page 932.
void testlanguage(const std::string& viewerexe, const std::string& headline, const std::string& list, bool japanese) {
    if (japanese)
        check(GetACP() == 932 && PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE,
              "the driver runs at code page 932 with a Japanese UI (tests/withlanguage japanese)");
    viewerwindow viewer;
    if (!openviewer(viewerexe, fullpath(list), viewer, "the viewer's window appears, for its language")) return;
    struct shown {
        UINT item, by;
        const char* english;
        const char* japanese;
    };
    const shown menus[] = {
        {0, MF_BYPOSITION, "&File", "ファイル(&F)"},
        {1, MF_BYPOSITION, "&Edit", "編集(&E)"},
        {2, MF_BYPOSITION, "&View", "表示(&V)"},
        {IDM_OPEN, MF_BYCOMMAND, "&Open...\tCtrl+O", "開く(&O)...\tCtrl+O"},
        {IDM_SAVETEXT, MF_BYCOMMAND, "&Save text as...\tCtrl+S", "テキストに名前を付けて保存(&S)...\tCtrl+S"},
        {IDM_COPYFINDINGS, MF_BYCOMMAND, "Copy &findings\tCtrl+Shift+F", "検出結果をコピー(&F)\tCtrl+Shift+F"},
        {IDM_RELOAD, MF_BYCOMMAND, "&Reload\tF5", "再読み込み(&R)\tF5"},
    };
    // The window's menu is read from outside where the system lets a process
    // read another's menus; Wine does not (ERROR_INVALID_MENU_HANDLE). The
    // bar that the viewer builds at start is built here too, under the same
    // language, and read.
    HMENU outside = GetMenu(viewer.window);
    check(outside != nullptr, "the window has a menu bar");
    char probe[8];
    const bool readable = GetMenuStringA(outside, 0, probe, sizeof probe, MF_BYPOSITION) > 0;
    if (!readable) std::printf("note: the window's menu cannot be read from outside (error %lu)\n", GetLastError());
    HMENU inside = headlineview::makemenu();
    for (const shown& m : menus) {
        const std::string expected = japanese ? in932(m.japanese) : m.english;
        const std::string built = menutext(inside, m.item, m.by);
        check(built == expected, std::string("the menu reads ") + m.english + ": " + built);
        if (readable) check(menutext(outside, m.item, m.by) == expected, std::string("the window's menu reads ") + m.english);
    }
    DestroyMenu(inside);
    const std::string lines = japanese ? in932(" 行、テキスト ") : " lines, ";
    const std::string read = japanese ? in932(" に読み込み") : "; read at ";
    check(waitfor([&] {
              const std::string status = statustext(viewer);
              return status.find(lines) != std::string::npos && status.find(read) != std::string::npos;
          }, statuswait),
          "the status line is in the driver's language: " + statustext(viewer));
    // The findings copied are the command's lines, in the same language.
    std::vector<std::string> findings, panelines;
    check(splitlines(capture(quoted(headline) + " --check " + quoted(fullpath(list))), "\n", findings) &&
              !findings.empty(),
          "headline --check writes its findings");
    const std::string warning = japanese ? in932(": 警告: ") : ": warning: ";
    check(findings.front().find(warning) != std::string::npos, "headline --check speaks the driver's language");
    check(waitfor([&] { return splitlines(copied(viewer, IDM_COPYFINDINGS), "\r\n", panelines) && panelines == findings; },
                  statuswait),
          "Copy findings gives headline --check's lines, each ended by CR LF");
    closeviewer(viewer);
}

// The text and check panes against the command, on one viewer: the list it
// was started with, a dropped list, a missing one.
void testlists(const std::string& viewerexe, const std::string& headline, const std::string& list,
               const std::string& problems) {
    viewerwindow viewer;
    if (!openviewer(viewerexe, list, viewer, "the viewer's window appears, on " + list)) return;
    const std::string listtext = capture(quoted(headline) + " " + quoted(list));
    check(statusshows(viewer, linecount(listtext), filename(list)),
          "the status line tells the list's lines, then names it: " + statustext(viewer));
    check(rowcount(viewer.textpane) == static_cast<int>(linecount(listtext)), "a row for each line of the text");
    check(!listtext.empty() && copied(viewer, IDM_COPYALL) == listtext,
          "Copy all gives headline.exe's text for " + list + ", byte for byte");

    // A list dropped on the window, by the path the shell gives.
    const std::string problemsfull = fullpath(problems);
    check(dropfile(viewer, problemsfull), "a WM_DROPFILES is posted");
    const std::string problemstext = capture(quoted(headline) + " " + quoted(problemsfull));
    check(statusshows(viewer, linecount(problemstext), filename(problems)),
          "the dropped list converts: " + statustext(viewer));
    check(!problemstext.empty() && copied(viewer, IDM_COPYALL) == problemstext,
          "Copy all gives headline.exe's text for the dropped " + problems);
    const std::string saved = savedtext(viewer, fullpath("viewer-saved.txt"));
    check(saved == problemstext, "File > Save text as writes headline.exe's text: " + statustext(viewer));
    std::string proposedtext = problemstext;
    const std::string proposed = savedproposed(viewer, problemsfull.substr(0, problemsfull.rfind('\\')), proposedtext);
    check(proposed == "problems.headline.txt" && proposedtext == problemstext,
          "Save text as proposes problems.headline.txt beside the list, and saves it there: " + proposed);
    // The check runs after the rows are shown: its summary comes last. The
    // command ends its lines with LF, the clipboard with CR LF.
    std::vector<std::string> findings;
    check(splitlines(capture(quoted(headline) + " --check " + quoted(problemsfull)), "\n", findings) &&
              !findings.empty(),
          "headline --check writes its findings, each line ended by LF");
    std::string pane;
    std::vector<std::string> panelines;
    waitfor([&] { return splitlines(pane = copied(viewer, IDM_COPYFINDINGS), "\r\n", panelines) && panelines == findings; },
            statuswait);
    check(!findings.empty() && splitlines(pane, "\r\n", panelines) && panelines == findings,
          "Copy findings gives headline --check's lines, each ended by CR LF:\n" + pane);
    check(rowcount(viewer.checkpane) == static_cast<int>(findings.size()), "a check pane row for each line");
    testlinepane(viewer, problems);
    check(copied(viewer, IDM_COPYFINDINGS) == pane, "Copy findings still gives the command's lines, places in bytes");

    // A missing list, deep in a folder of a long name, is told: why first,
    // then its name alone, and the list still shown; the text shown stays.
    std::string folder;
    for (int i = 0; i < 16; ++i) folder += GetACP() == 932 ? "\x88\xea\x97\x97\x95\x5c" : "folder";  // 一覧表
    check(dropfile(viewer, fullpath(folder + "\\no-such-list.txt")), "a WM_DROPFILES of a missing list is posted");
    const std::string told = "cannot convert, no such file: no-such-list.txt; still showing " + filename(problems);
    check(waitfor([&] { return statustext(viewer).rfind(told + ", read at ", 0) == 0; }, statuswait),
          "the status line tells the missing list: " + statustext(viewer));
    check(windowtext(viewer.window) == filename(problems) + " - headlineview",
          "the title names the list shown: " + windowtext(viewer.window));
    check(alive(viewer), "the window is alive after the missing list");
    // So is a device, in the words of headline --check (its full path is
    // the device's own, \\.\NUL).
    check(dropfile(viewer, fullpath("NUL.txt")), "a WM_DROPFILES of NUL.txt is posted");
    check(statushas(viewer, "cannot convert, it is not a regular file"),
          "the status line tells the device: " + statustext(viewer));
    check(copied(viewer, IDM_COPYALL) == problemstext, "the last good text stays shown");
    closeviewer(viewer);
}

// Two lists dropped at once: the first is shown, and the status line says
// that only it is; then File > Open starts in its folder, where the second
// is opened by its name alone (the viewer starts in another folder).
void testdrops(const std::string& viewerexe, const std::string& list, std::size_t lines) {
    CreateDirectoryA("vieweropen", nullptr);
    const std::string first = fullpath("vieweropen\\first.txt"), second = fullpath("vieweropen\\second.txt");
    check(CopyFileA(list.c_str(), first.c_str(), FALSE) && CopyFileA(list.c_str(), second.c_str(), FALSE),
          "two lists copied to vieweropen");
    viewerwindow viewer;
    if (!openviewer(viewerexe, "", viewer, "the viewer's window appears, for two lists")) return;
    check(dropfiles(viewer, {first, second}), "a WM_DROPFILES of two lists is posted");
    const std::string told = "only the first of the 2 lists dropped is opened; " + std::to_string(lines) + " lines, ";
    const bool toldfirst = waitfor(
        [&] {
            const std::string status = statustext(viewer);
            return status.rfind(told, 0) == 0 && status.find(": first.txt; read at ") != std::string::npos;
        },
        statuswait);
    check(toldfirst, "the status line says that only the first of two is opened: " + statustext(viewer));
    check(windowtext(viewer.window) == "first.txt - headlineview", "the title names the first");
    HWND dialog = nullptr, name = nullptr;
    check(filedialogof(viewer, IDM_OPEN, dialog, name), "File > Open shows its dialog");
    if (dialog != nullptr && name != nullptr) answerdialog(viewer, dialog, name, "second.txt", ": second.txt");
    check(statusshows(viewer, lines, "second.txt"),
          "File > Open starts in the last list's folder: second.txt is found there: " + statustext(viewer));
    closeviewer(viewer);
}

// The panes as a person handles them, on `problems` (whose rows are long):
// scrolled sideways, the next list opens at the start of both; the
// splitter between them dragged moves their edge, which a taller window
// keeps; resting on a finding its column cuts shows it whole in a tip,
// which goes on a cell that fits.
void testpanes(const std::string& viewerexe, const std::string& problems, std::size_t lines, std::size_t findings) {
    viewerwindow viewer;
    if (!openviewer(viewerexe, problems, viewer, "the viewer's window appears, for the panes")) return;
    const auto filled = [&] {
        return waitfor([&] { return rowcount(viewer.checkpane) == static_cast<int>(findings); }, statuswait);
    };
    check(statusshows(viewer, lines, filename(problems)) && filled(), "the list and its findings are shown");
    SetWindowPos(viewer.window, nullptr, 0, 0, 420, 560, SWP_NOZORDER);
    for (HWND pane : {viewer.textpane, viewer.checkpane}) SendMessageA(pane, LVM_SCROLL, 2000, 0);
    const long textscrolled = rowleft(viewer, viewer.textpane), checkscrolled = rowleft(viewer, viewer.checkpane);
    check(textscrolled < 0 && checkscrolled < 0, "both panes of a narrow window scroll sideways: " +
                                                     std::to_string(textscrolled) + ", " + std::to_string(checkscrolled));
    SendMessageA(viewer.checkpane, LVM_DELETEALLITEMS, 0, 0);  // so that the next findings are seen to come
    check(dropfile(viewer, fullpath(problems)), "a WM_DROPFILES of the next list is posted");
    check(statusshows(viewer, lines, filename(problems)) && filled(), "the next list and its findings are shown");
    check(rowleft(viewer, viewer.textpane) == 0 && rowleft(viewer, viewer.checkpane) == 0,
          "the next list opens at the start of both panes: " + std::to_string(rowleft(viewer, viewer.textpane)) + ", " +
              std::to_string(rowleft(viewer, viewer.checkpane)));

    // The splitter lies under the line pane, which goes with the text pane.
    const RECT text = childrect(viewer, viewer.textpane), below = childrect(viewer, viewer.checkpane);
    HWND linepane = GetDlgItem(viewer.window, 4);
    const RECT line = linepane != nullptr ? childrect(viewer, linepane) : text;
    check(line.top >= text.bottom && below.top > line.bottom,
          "a splitter between the line pane and the check pane, " + std::to_string(below.top - line.bottom) + " pixels");
    const int x = (text.left + text.right) / 2, y = (line.bottom + below.top) / 2;
    PostMessageA(viewer.window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageA(viewer.window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y - 80));
    PostMessageA(viewer.window, WM_LBUTTONUP, 0, MAKELPARAM(x, y - 80));
    check(waitfor([&] { return childrect(viewer, viewer.checkpane).top == below.top - 80; }, std::chrono::seconds(10)) &&
              childrect(viewer, viewer.textpane).bottom == text.bottom - 80 &&
              childrect(viewer, viewer.checkpane).bottom == below.bottom,
          "the splitter dragged up 80 pixels takes the panes' edge with it");
    RECT frame = {};
    GetWindowRect(viewer.window, &frame);
    SetWindowPos(viewer.window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + 100,
                 SWP_NOMOVE | SWP_NOZORDER);
    const RECT taller = childrect(viewer, viewer.checkpane);
    check(taller.bottom - taller.top == below.bottom - below.top + 80, "a taller window keeps the check pane as dragged");

    // The findings' column made narrow, as a person drags its header.
    SendMessageA(viewer.checkpane, LVM_SETCOLUMNWIDTH, 1, 120);
    const std::string finding = celltext(viewer, 0, 1);
    const auto restat = [&](int column) {
        const RECT cell = cellrect(viewer, 0, column);
        POINT at = {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
        ClientToScreen(viewer.checkpane, &at);
        SetCursorPos(at.x, at.y);
    };
    const auto tipshown = [&] {
        findwindowof search = {viewer.process.dwProcessId, TOOLTIPS_CLASSA, nullptr};
        EnumWindows(matchwindow, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr ? windowtext(search.found) : std::string();
    };
    restat(1);
    const bool tipped = finding.size() > 20 && waitfor([&] { return tipshown() == finding; }, std::chrono::seconds(10));
    check(tipped, "resting on a finding that its column cuts shows it whole: " + tipshown());
    restat(0);
    const bool untipped = waitfor([&] { return tipshown().empty(); }, std::chrono::seconds(10));
    check(untipped, "on a cell that fits, no tip: " + tipshown());
    closeviewer(viewer);
}

// The viewer copied to a folder of its own as `name`, with `plugin` copied
// there as headline.dll (none when empty), and started on `list` (none
// when empty): the status line tells `told`, and the window stays alive
// with no rows.
void testcopiedviewer(const std::string& viewerexe, const std::string& list, const std::string& folder,
                      const std::string& plugin, const std::string& told, const std::string& name = "headlineview.exe") {
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string lone = fullpath(folder + "\\" + name);
    bool copied = CopyFileA(viewerexe.c_str(), lone.c_str(), FALSE) != 0;
    if (!plugin.empty())
        copied = copied && CopyFileA(plugin.c_str(), fullpath(folder + "\\headline.dll").c_str(), FALSE) != 0;
    check(copied, "the viewer copied to " + folder);
    viewerwindow viewer;
    if (!openviewer(lone, list, viewer, "the viewer's window appears in " + folder)) return;
    check(statushas(viewer, told), "the status line tells it: " + statustext(viewer));
    check(alive(viewer), "the window is alive");
    check(rowcount(viewer.textpane) == 0, "no rows");
    closeviewer(viewer);
}

// Lists whose names hold a character with the trail byte 0x5C, under code
// page 932 only (the bytes are Shift_JIS): a name that begins with one, a
// name that ends in one, in a folder that ends in one. Each, dropped on
// the window, is named whole in the status line and the title.
void testnames(const std::string& viewerexe, const std::string& list, std::size_t lines) {
    if (GetACP() != 932) {
        std::puts("note: the names with a 0x5C trail byte are tried under code page 932 only");
        return;
    }
    struct named {
        const char* folder;
        const char* name;
    };
    const named cases[] = {
        {"viewernames", "\x83\x5c\x83\x74\x83\x67.txt"},          // ソフト.txt
        {"viewernames\\\x83\x5c", "\x88\xea\x97\x97\x95\x5c"},  // ソ\一覧表
    };
    viewerwindow viewer;
    if (!openviewer(viewerexe, "", viewer, "the viewer's window appears, for the names")) return;
    for (const named& c : cases) {
        CreateDirectoryA("viewernames", nullptr);
        CreateDirectoryA(c.folder, nullptr);
        const std::string path = fullpath(std::string(c.folder) + "\\" + c.name);
        check(CopyFileA(list.c_str(), path.c_str(), FALSE) != 0, "the list copied to " + path);
        check(dropfile(viewer, path), "a WM_DROPFILES of " + path + " is posted");
        const bool named = statusshows(viewer, lines, c.name);
        check(named, "the status line names " + std::string(c.name) + " whole: " + statustext(viewer));
        const std::string title = windowtext(viewer.window);
        check(title == std::string(c.name) + " - headlineview", "the title names it whole: " + title);
    }
    closeviewer(viewer);
}

double mebibytes(SIZE_T bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// A 64 MiB realistic list dropped on the window: its last row is read
// through Edit > Copy after End in the text pane; then Select all, Copy of
// every row, Copy all and the next list (`list`, small) each take under a
// second. Prints the time from the drop to the status line that follows the
// rows, those four times, and the peak memory.
void testbiglist(const std::string& viewerexe, const std::string& headline, const std::string& list) {
    const auto shape = headline::bench::namedlist("realistic-64M");
    const std::string big = fullpath("viewer-realistic-64M.txt");
    check(shape && headline::bench::writelist(*shape, big), "a 64 MiB realistic list is written");
    const std::string bigtext = capture(quoted(headline) + " " + quoted(big));
    const auto lastrow = bigtext.rfind('\n', bigtext.size() >= 2 ? bigtext.size() - 2 : 0);
    const std::string last = lastrow == std::string::npos ? bigtext : bigtext.substr(lastrow + 1);
    viewerwindow viewer;
    if (!openviewer(viewerexe, "", viewer, "the viewer's window appears")) return;
    PROCESS_MEMORY_COUNTERS before = {};
    before.cb = sizeof before;
    GetProcessMemoryInfo(viewer.process.hProcess, &before, sizeof before);
    const auto dropped = clock::now();
    check(dropfile(viewer, big), "a WM_DROPFILES of the 64 MiB list is posted");
    const bool shown = statusshows(viewer, linecount(bigtext), filename(big));
    const auto firstrows = clock::now();
    check(shown, "the 64 MiB list converts: " + statustext(viewer));
    check(rowcount(viewer.textpane) == static_cast<int>(linecount(bigtext)), "a row for each of its lines");
    // The check pane fills after the rows; its summary is the last row.
    check(waitfor([&] { return rowcount(viewer.checkpane) > 0; }, statuswait), "the check pane fills");
    const auto checked = clock::now();
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(viewer.textpane, WM_KEYDOWN, VK_END, 0, SMTO_ABORTIFHUNG, 10000, &answer);
    check(!last.empty() && copied(viewer, IDM_COPY) == last, "End, then Copy gives its last row: " + last);
    PROCESS_MEMORY_COUNTERS after = {};
    after.cb = sizeof after;
    GetProcessMemoryInfo(viewer.process.hProcess, &after, sizeof after);
    // The memory above is the text's alone: Copy puts a copy of it on the clipboard.
    const long long selecting = runcommand(viewer, IDM_SELECTALL);
    const auto selected = static_cast<std::size_t>(SendMessageA(viewer.textpane, LVM_GETSELECTEDCOUNT, 0, 0));
    check(selected == linecount(bigtext) && selecting < 1000,
          "Select all selects every row at once: " + std::to_string(selected) + " in " + std::to_string(selecting) + " ms");
    long long copying = 0, copyingall = 0;
    check(copied(viewer, IDM_COPY, &copying) == bigtext && copying < 1000,
          "Copy gives every row selected, at once: " + std::to_string(copying) + " ms");
    check(copied(viewer, IDM_COPYALL, &copyingall) == bigtext && copyingall < 1000,
          "Copy all gives every row, at once: " + std::to_string(copyingall) + " ms");
    const std::string listtext = capture(quoted(headline) + " " + quoted(list));
    const auto opening = clock::now();
    check(dropfile(viewer, fullpath(list)), "a WM_DROPFILES of the next list is posted");
    const bool next = statusshows(viewer, linecount(listtext), filename(list));
    const long long nextopen = millisecondssince(opening);
    check(next && nextopen < 1000, "the next list opens at once: " + std::to_string(nextopen) + " ms, " + statustext(viewer));
    check(SendMessageA(viewer.textpane, LVM_GETSELECTEDCOUNT, 0, 0) == 0 &&
              rowcount(viewer.textpane) == static_cast<int>(linecount(listtext)),
          "none of its rows is selected");
    const auto since = [&](clock::time_point t) {
        return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(t - dropped).count());
    };
    std::printf("64 MiB list: %zu bytes of list, %zu bytes of text, %zu rows; after the drop: first rows at %lld ms, "
                "the check's findings at %lld ms; Select all %lld ms, Copy of every row %lld ms, Copy all %lld ms, "
                "the next list %lld ms; the viewer's peak working set %.1f MiB before the drop, %.1f MiB after; peak "
                "private bytes %.1f MiB, then %.1f MiB\n",
                shape ? shape->size : 0, bigtext.size(), linecount(bigtext), since(firstrows), since(checked), selecting,
                copying, copyingall, nextopen,
                mebibytes(before.PeakWorkingSetSize), mebibytes(after.PeakWorkingSetSize),
                mebibytes(before.PeakPagefileUsage), mebibytes(after.PeakPagefileUsage));
    closeviewer(viewer);
    DeleteFileA(big.c_str());
}

// An update list of `lines` lines whose fields name `version`, so that two
// versions of one length still differ.
std::string makelist(int lines, int version) {
    std::string list;
    char line[160];
    for (int i = 0; i < lines; ++i) {
        std::snprintf(line, sizeof line, "site%05d-v%02d\thttp://follow.example.jp/%d/\tnote%05d-v%02d\t2026/12/01\n", i,
                      version, i, i, version);
        list += line;
    }
    return list;
}

// Writes `bytes` as the whole list, as an editor saves it in place.
bool writelist(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool done = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                      written == bytes.size();
    CloseHandle(file);
    return done;
}

// The text headline.exe makes of `list`, written to `path` first.
std::string textof(const std::string& headline, const std::string& path, const std::string& list) {
    return writelist(path, list) ? capture(quoted(headline) + " " + quoted(path)) : std::string();
}

int selectedrow(HWND pane) { return static_cast<int>(SendMessageA(pane, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); }
int toprow(HWND pane) { return static_cast<int>(SendMessageA(pane, LVM_GETTOPINDEX, 0, 0)); }

void presskey(HWND pane, WPARAM key) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(pane, WM_KEYDOWN, key, 0, SMTO_ABORTIFHUNG, 10000, &answer);
    SendMessageTimeoutA(pane, WM_KEYUP, key, 0, SMTO_ABORTIFHUNG, 10000, &answer);
}

// Row `row` of a text, with its line end; empty past its end.
std::string rowof(const std::string& text, int row) {
    std::size_t at = 0;
    for (int i = 0; i < row; ++i) {
        at = text.find('\n', at);
        if (at == std::string::npos) return {};
        ++at;
    }
    const auto end = text.find('\n', at);
    return end == std::string::npos ? std::string() : text.substr(at, end + 1 - at);
}

// A list shown is followed as it changes on disk, with no key pressed: its
// last version is shown soon after the last of a burst of writes, in place
// or by a rename over it that keeps its length and times; the text pane
// keeps its place where the new rows allow; a change that cannot be
// converted keeps the last text and says why, and the list is followed on
// once it is back. Prints the time from the last write to the text shown.
void testfollow(const std::string& viewerexe, const std::string& headline) {
    const std::string path = fullpath("viewerfollow.txt");
    const std::string name = filename(path);
    const std::string scratch = fullpath("viewerfollow-expected.txt");
    const auto shows = [&](const viewerwindow& viewer, int lines, const std::string& text, clock::duration bound) {
        return waitfor([&] {
            return statusof(statustext(viewer), static_cast<std::size_t>(lines), name) &&
                   copied(viewer, IDM_COPYALL) == text;
        }, bound);
    };
    check(writelist(path, makelist(50, 0)), "the list to follow is written");
    viewerwindow viewer;
    if (!openviewer(viewerexe, path, viewer, "the viewer's window appears, on " + path)) return;
    const bool read = statusshows(viewer, 50, name);
    check(read, "the status line says when the list was read: " + statustext(viewer));

    // Ten writes, 100 ms apart; the last shown within 2 s of its write.
    const std::string last = textof(headline, scratch, makelist(60, 10));
    clock::time_point written;
    for (int version = 1; version <= 10; ++version) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        writelist(path, makelist(50 + version, version));
        written = clock::now();
    }
    const bool followed = shows(viewer, 60, last, statuswait);
    const long long took = millisecondssince(written);
    check(followed && took <= 2000, "the last of 10 writes 100 ms apart is shown " + std::to_string(took) +
                                        " ms after it, with no key pressed: " + statustext(viewer));
    std::printf("follow: the last of 10 writes shown %lld ms after it\n", took);

    // A rename over the list by a file of its length and times.
    const std::string renamed = textof(headline, scratch, makelist(60, 11));
    const std::string other = fullpath("viewerfollow-renamed.txt");
    bool placed = writelist(other, makelist(60, 11));
    HANDLE from = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE to = CreateFileA(other.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME created, accessed, modified;
    placed = placed && GetFileTime(from, &created, &accessed, &modified) && SetFileTime(to, &created, &accessed, &modified);
    CloseHandle(from);
    CloseHandle(to);
    // Refused while the viewer reads the list (the C runtime opens it without
    // sharing its deletion): tried again, as an editor does.
    placed = placed && waitfor([&] { return MoveFileExA(other.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0; },
                               std::chrono::seconds(30));
    check(placed, "a list of the same length and times is renamed over it");
    check(shows(viewer, 60, renamed, std::chrono::seconds(30)), "the list renamed over it is shown");

    // The place in the text pane: kept where the rows allow.
    const std::string first = textof(headline, scratch, makelist(300, 12));
    writelist(path, makelist(300, 12));
    check(shows(viewer, 300, first, std::chrono::seconds(30)), "a list of 300 lines is shown");
    presskey(viewer.textpane, VK_HOME);
    for (int i = 0; i < 3; ++i) presskey(viewer.textpane, VK_NEXT);
    const int row = selectedrow(viewer.textpane);
    const int top = toprow(viewer.textpane);
    check(row > 0 && top > 0, "Page Down selects a row further down and scrolls: row " + std::to_string(row) + ", top " +
                                  std::to_string(top));
    const std::string second = textof(headline, scratch, makelist(300, 13));
    writelist(path, makelist(300, 13));
    check(waitfor([&] { return !rowof(second, row).empty() && copied(viewer, IDM_COPY) == rowof(second, row); }, std::chrono::seconds(30)),
          "the selected row shows the new version's row");
    check(selectedrow(viewer.textpane) == row && toprow(viewer.textpane) == top,
          "the selected row and the scroll position stay: row " + std::to_string(selectedrow(viewer.textpane)) +
              ", top " + std::to_string(toprow(viewer.textpane)));
    const std::string shorter = textof(headline, scratch, makelist(10, 14));
    writelist(path, makelist(10, 14));
    check(shows(viewer, 10, shorter, std::chrono::seconds(30)), "a list of 10 lines is shown");
    const int kept = selectedrow(viewer.textpane);
    check(kept < 10 && toprow(viewer.textpane) == 0, "no row past its end stays selected, and it shows from its top");

    // Changes that cannot be converted: the last text stays, and why.
    struct broken {
        const char* what;
        const char* why;
        bool folder;
    };
    const broken cases[] = {{"replaced by a folder", "it is a folder, not a list", true},
                            {"removed", "no such file", false}};
    int version = 20;
    for (const broken& c : cases) {
        DeleteFileA(path.c_str());
        if (c.folder) CreateDirectoryA(path.c_str(), nullptr);
        const bool told =
            statushas(viewer, "cannot convert, " + std::string(c.why) + ": " + name + "; still showing " + name + ", read at ");
        check(told, std::string("the list ") + c.what + " is told: " + statustext(viewer));
        check(alive(viewer) && copied(viewer, IDM_COPYALL) == shorter, "the last text stays shown");
        if (c.folder) RemoveDirectoryA(path.c_str());
        const std::string back = textof(headline, scratch, makelist(20, version));
        writelist(path, makelist(20, version));
        check(shows(viewer, 20, back, std::chrono::seconds(30)), std::string("the list, ") + c.what + ", is followed once it is back");
        writelist(path, makelist(10, 14));
        check(shows(viewer, 10, shorter, std::chrono::seconds(30)), "and again");
        ++version;
    }
    closeviewer(viewer);
    DeleteFileA(path.c_str());
    DeleteFileA(scratch.c_str());
}

// The lines the check's summary counts, from Copy findings' last line
// ("LIST: N lines, ..."); -1 where there is none.
long long summarylines(const std::string& findings) {
    const auto end = findings.rfind("\r\n");
    if (end == std::string::npos) return -1;
    const auto start = findings.rfind("\r\n", end == 0 ? 0 : end - 1);
    const std::string line = findings.substr(start == std::string::npos ? 0 : start + 2, end - (start == std::string::npos ? 0 : start + 2));
    const auto lines = line.find(" line");
    const auto number = line.rfind(": ", lines);
    if (lines == std::string::npos || number == std::string::npos) return -1;
    return std::atoll(line.c_str() + number + 2);
}

// A list rewritten every 30 ms, of 20000 lines and of 10000 by turns, read
// again by F5 over and over: no reload shows the text of one version and
// the findings of another without saying so. Once the writer stops, the
// list is followed to its last version, text and findings alike.
void testversions(const std::string& viewerexe) {
    const std::string path = fullpath("viewerversions.txt");
    const std::string longer = makelist(20000, 1);
    const std::string shorter = makelist(10000, 2);
    check(writelist(path, longer), "the list to rewrite is written");
    viewerwindow viewer;
    if (!openviewer(viewerexe, path, viewer, "the viewer's window appears, on " + path)) return;
    check(statusshows(viewer, 20000, filename(path)), "the list converts: " + statustext(viewer));
    std::atomic<bool> writing{true};
    std::atomic<const std::string*> lastwritten{&longer};
    std::thread writer([&] {
        for (int i = 0; writing; ++i) {
            lastwritten = i % 2 == 0 ? &shorter : &longer;
            writelist(path, *lastwritten.load());
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    });
    int reloads = 0, same = 0, told = 0, mixed = 0, failed = 0;
    long long slowest = 0;
    const auto until = clock::now() + std::chrono::seconds(3);
    while (clock::now() < until) {
        const auto asked = clock::now();
        DWORD_PTR answer = 0;
        SendMessageTimeoutA(viewer.window, WM_COMMAND, IDM_RELOAD, 0, SMTO_ABORTIFHUNG, 60000, &answer);
        if (!waitfor([&] { return rowcount(viewer.checkpane) > 0; }, std::chrono::seconds(60))) break;
        slowest = std::max(slowest, millisecondssince(asked));
        const std::string status = statustext(viewer);
        const int rows = rowcount(viewer.textpane);
        const long long checked = summarylines(copied(viewer, IDM_COPYFINDINGS));
        if (statustext(viewer) != status) continue;  // read again meanwhile
        ++reloads;
        if (status.find("cannot convert") != std::string::npos) ++failed;
        if (status.find("of different versions") != std::string::npos) {
            ++told;
        } else if (checked == rows) {
            ++same;
        } else {
            ++mixed;
            std::printf("mixed: %d rows, the check's %lld lines: %s\n", rows, checked, status.c_str());
        }
    }
    writing = false;
    writer.join();
    std::printf("versions: %d reloads under a writer every 30 ms: %d of one version, %d told to differ, %d mixed and "
                "untold (%d could not convert); the slowest %lld ms from F5 to its findings\n",
                reloads, same, told, mixed, failed, slowest);
    check(reloads > 0 && mixed == 0, "no reload shows text and findings of different versions without saying so");
    // The writer's last version, followed once the list is quiet.
    const int lines = lastwritten == &shorter ? 10000 : 20000;
    const bool settled = waitfor([&] {
        const std::string status = statustext(viewer);
        return statusof(status, static_cast<std::size_t>(lines), filename(path)) &&
               status.find("of different versions") == std::string::npos && rowcount(viewer.textpane) == lines &&
               summarylines(copied(viewer, IDM_COPYFINDINGS)) == lines && statustext(viewer) == status;
    }, std::chrono::seconds(30));
    check(settled, "once the writer stops, its last version is shown, text and findings: " + statustext(viewer));
    closeviewer(viewer);
    DeleteFileA(path.c_str());
}

// What a soak watches of the viewer's process: its windows, its GDI
// objects, its kernel handles and its memory.
struct soakcounts {
    int windows = 0;
    long gdiobjects = -1;
    long handles = -1;
    double privatebytes = 0;  // MiB
    double workingset = 0;    // MiB
};

BOOL CALLBACK countchild(HWND, LPARAM into) {
    ++*reinterpret_cast<int*>(into);
    return TRUE;
}

BOOL CALLBACK countwindows(HWND window, LPARAM into) {
    auto& count = *reinterpret_cast<std::pair<DWORD, int>*>(into);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != count.first) return TRUE;
    ++count.second;
    EnumChildWindows(window, countchild, reinterpret_cast<LPARAM>(&count.second));
    return TRUE;
}

// The GDI objects in use in the process's own handle table, as Wine keeps
// it (GetGuiResources tells 0 there): the table the PEB points to, of
// 65536 entries of 24 bytes whose first 8 hold the object, or 0 when free.
// The 64-bit layout only; -1 elsewhere.
long gdiobjectsof(HANDLE process) {
    if (sizeof(void*) != 8) return -1;
    using query = NTSTATUS(WINAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    const auto ask = reinterpret_cast<query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
    PROCESS_BASIC_INFORMATION basic = {};
    if (ask == nullptr || ask(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0) return -1;
    void* table = nullptr;
    const auto* peb = reinterpret_cast<const char*>(basic.PebBaseAddress);
    if (!ReadProcessMemory(process, peb + 0xF8, &table, sizeof table, nullptr) || table == nullptr) return -1;
    struct entry {
        std::uint64_t object;
        std::uint32_t owner, unique;
        std::uint64_t user;
    };
    std::vector<entry> entries(0x10000);
    SIZE_T got = 0;
    if (!ReadProcessMemory(process, table, entries.data(), entries.size() * sizeof(entry), &got)) return -1;
    long used = 0;
    for (std::size_t i = 0; i < got / sizeof(entry); ++i) used += entries[i].object != 0;
    return used;
}

// The process's kernel handles, as the system's process list tells them
// (GetProcessHandleCount tells 0 under Wine).
long handlesof(DWORD processid) {
    using query = NTSTATUS(WINAPI*)(SYSTEM_INFORMATION_CLASS, PVOID, ULONG, PULONG);
    const auto ask = reinterpret_cast<query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    std::vector<char> list(1 << 20);
    ULONG got = 0;
    if (ask == nullptr || ask(SystemProcessInformation, list.data(), static_cast<ULONG>(list.size()), &got) != 0) return -1;
    for (std::size_t at = 0;;) {
        const auto* process = reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(list.data() + at);
        if (reinterpret_cast<ULONG_PTR>(process->UniqueProcessId) == processid) return static_cast<long>(process->HandleCount);
        if (process->NextEntryOffset == 0) return -1;
        at += process->NextEntryOffset;
    }
}

soakcounts countsof(const viewerwindow& viewer) {
    soakcounts counts;
    std::pair<DWORD, int> windows = {viewer.process.dwProcessId, 0};
    EnumWindows(countwindows, reinterpret_cast<LPARAM>(&windows));
    counts.windows = windows.second;
    counts.gdiobjects = gdiobjectsof(viewer.process.hProcess);
    counts.handles = handlesof(viewer.process.dwProcessId);
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(viewer.process.hProcess, &memory, sizeof memory);
    counts.privatebytes = mebibytes(memory.PagefileUsage);
    counts.workingset = mebibytes(memory.WorkingSetSize);
    return counts;
}

void printcounts(const char* when, const soakcounts& counts) {
    std::printf("soak %s: %d windows, %ld GDI objects, %ld kernel handles, %.1f MiB private, %.1f MiB working set\n", when,
                counts.windows, counts.gdiobjects, counts.handles, counts.privatebytes, counts.workingset);
    std::fflush(stdout);
}

// By hand, not in CI: a list of 2000 lines rewritten every second for
// `seconds`, each version followed, with the viewer's counters printed
// every minute. Windows must end as they were after the first 10, GDI
// objects within 8, handles within Wine's grain of 32, memory within 2 MiB.
void testsoak(const std::string& viewerexe, int seconds) {
    const std::string path = fullpath("viewersoak.txt");
    check(writelist(path, makelist(2000, 0)), "the list to soak is written");
    viewerwindow viewer;
    if (!openviewer(viewerexe, path, viewer, "the viewer's window appears, on " + path)) return;
    check(statusshows(viewer, 2000, filename(path)), "the list converts: " + statustext(viewer));
    int followed = 0;
    soakcounts first;
    for (int i = 1; i <= seconds; ++i) {
        const auto tick = clock::now();
        const int lines = 2000 + i % 7;
        writelist(path, makelist(lines, i % 100));
        followed += waitfor([&] {
            return statusof(statustext(viewer), static_cast<std::size_t>(lines), filename(path)) &&
                   rowcount(viewer.checkpane) > 0;
        }, std::chrono::milliseconds(900));
        if (i == 10) printcounts("after 10 rewrites", first = countsof(viewer));
        if (i % 60 == 0) printcounts(("after " + std::to_string(i) + " rewrites").c_str(), countsof(viewer));
        std::this_thread::sleep_until(tick + std::chrono::seconds(1));
    }
    const soakcounts last = countsof(viewer);
    printcounts("at the end", last);
    std::printf("soak: %d of %d rewrites followed within 900 ms\n", followed, seconds);
    check(followed >= seconds * 9 / 10, "the rewrites are followed");
    check(last.windows == first.windows && last.gdiobjects <= first.gdiobjects + 8 && last.handles <= first.handles + 32 &&
              last.privatebytes <= first.privatebytes + 2.0,
          "windows, GDI objects, handles and memory stay flat");
    closeviewer(viewer);
    DeleteFileA(path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--japanese") == 0) {
        testlanguage(fullpath(argv[2]), fullpath(argv[3]), argv[4], true);
        std::printf("viewerdriver: %s\n", failures == 0 ? "all passed" : "FAILED");
        return failures == 0 ? 0 : 1;
    }
    const bool soak = argc >= 7 && std::strcmp(argv[6], "--soak") == 0;
    if (argc < 6 || argc > 8 || (argc == 7 && !soak && std::strcmp(argv[6], "--big") != 0) || (argc == 8 && !soak)) {
        std::fputs("usage: viewerdriver VIEWER HEADLINE FAKEPLUGIN LIST PROBLEMS [--big | --soak [SECONDS]]\n"
                   "       viewerdriver --japanese VIEWER HEADLINE PROBLEMS\n",
                   stderr);
        return 2;
    }
    if (GetEnvironmentVariableA("DISPLAY", nullptr, 0) == 0)
        std::puts("note: no DISPLAY in the environment; under Wine the window needs an X server (scripts/testwindows)");
    const std::string viewerexe = fullpath(argv[1]);
    const std::string headline = fullpath(argv[2]);
    const std::string list = argv[4];
    if (soak) {
        testsoak(viewerexe, argc == 8 ? std::atoi(argv[7]) : 300);
        std::printf("viewerdriver: %s\n", failures == 0 ? "all passed" : "FAILED");
        return failures == 0 ? 0 : 1;
    }
    testlanguage(viewerexe, headline, argv[5], false);
    testlists(viewerexe, headline, list, argv[5]);
    testcopiedviewer(viewerexe, list, "viewernoplugin", "", "cannot load the plug-in");
    testcopiedviewer(viewerexe, list, "viewerwrongplugin", fullpath(argv[3]), "serves \"HEADLINE/2.0\", not HEADLINE/1.0");
    // The same plug-in lying about a length (it reads HEADLINE_FAKE): the
    // viewer reads nothing past the block and says what it was given.
    SetEnvironmentVariableA("HEADLINE_FAKE", "version=1048576");
    testcopiedviewer(viewerexe, list, "viewerlyingplugin", fullpath(argv[3]), "interface version with a length of 1048576");
    SetEnvironmentVariableA("HEADLINE_FAKE", "text=1048576");
    testcopiedviewer(viewerexe, list, "viewerlyingplugin", fullpath(argv[3]), "returned its text with a length of 1048576");
    // A version of 1 MiB is quoted short; the path block handed back with
    // another length is the plug-in's fault, not the list's.
    SetEnvironmentVariableA("HEADLINE_FAKE", "versiontext=huge");
    testcopiedviewer(viewerexe, list, "viewerlyingplugin", fullpath(argv[3]),
                     "serves \"" + std::string(40, 'A') + "...\", not HEADLINE/1.0");
    SetEnvironmentVariableA("HEADLINE_FAKE", "back=1048576");
    testcopiedviewer(viewerexe, list, "viewerlyingplugin", fullpath(argv[3]),
                     "gave back the path block from execute with its length changed from");
    SetEnvironmentVariableA("HEADLINE_FAKE", nullptr);
    // headline.dll, beside headline.exe, found by the viewer in a folder,
    // or under a name, that ends in ソ (83 5C): under code page 932 only.
    if (GetACP() == 932) {
        const std::string plugin = headline.substr(0, headline.size() - std::strlen("headline.exe")) + "headline.dll";
        const char* loaded = "plug-in HEADLINE/1.0: open an update list";
        CreateDirectoryA("viewerplaced", nullptr);
        testcopiedviewer(viewerexe, "", "viewerplaced\\\x83\x5c", plugin, loaded);
        testcopiedviewer(viewerexe, "", "viewerplaced", plugin, loaded, "headlineview\x83\x5c.exe");
    }
    const std::size_t lines = linecount(capture(quoted(headline) + " " + quoted(list)));
    testnames(viewerexe, list, lines);
    testdrops(viewerexe, list, lines);
    testpanes(viewerexe, argv[5], linecount(capture(quoted(headline) + " " + quoted(argv[5]))),
              linecount(capture(quoted(headline) + " --check " + quoted(argv[5]))));
    testfollow(viewerexe, headline);
    testversions(viewerexe);
    if (argc == 7 && !soak) testbiglist(viewerexe, headline, list);
    std::printf("viewerdriver: %s\n", failures == 0 ? "all passed" : "FAILED");
    return failures == 0 ? 0 : 1;
}
