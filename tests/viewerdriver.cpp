// The viewer tested in a real window, as a person uses it: it starts
// headlineview.exe, waits for its window, and checks only what the window
// gives: the status line's text, the panes' row counts, and what the Edit
// menu's commands put on the clipboard. Expected texts come from
// headline.exe, run on the same lists.
//   viewerdriver VIEWER HEADLINE FAKEPLUGIN LIST PROBLEMS [--big]
// FAKEPLUGIN: a DLL with the four exports that serves another version.
// LIST and PROBLEMS are update lists, as the command is given them (the
// check's lines name the list so); --big also opens a 64 MiB realistic
// list and reads its last row. Needs a display: under Wine, an X server
// (scripts/testwindows starts Xvfb). Prints the 64 MiB figures.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>
#include <shlobj.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "lists.h"
#include "viewerids.h"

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

bool statusstarts(const viewerwindow& viewer, const std::string& start) {
    return waitfor([&] { return statustext(viewer).rfind(start, 0) == 0; }, statuswait);
}

bool statushas(const viewerwindow& viewer, const std::string& part) {
    return waitfor([&] { return statustext(viewer).find(part) != std::string::npos; }, statuswait);
}

int rowcount(HWND pane) { return static_cast<int>(SendMessageA(pane, LVM_GETITEMCOUNT, 0, 0)); }

bool openclipboard() {
    return waitfor([] { return OpenClipboard(nullptr) != 0; }, std::chrono::seconds(10));
}

// The clipboard's text after the viewer ran the menu command `command`
// (empty first, so that nothing older passes for it).
std::string copied(const viewerwindow& viewer, int command) {
    if (!openclipboard()) return "(the clipboard stays busy)";
    EmptyClipboard();
    CloseClipboard();
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(viewer.window, WM_COMMAND, static_cast<WPARAM>(command), 0, SMTO_ABORTIFHUNG, 60000, &answer);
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

// A WM_DROPFILES as the shell builds it: DROPFILES, then the path and an
// empty one, in ANSI. Built in the viewer's own memory, since a handle of
// this process means nothing there; the viewer frees it with DragFinish.
bool dropfile(const viewerwindow& viewer, const std::string& path) {
    std::string block(sizeof(DROPFILES), '\0');
    DROPFILES header = {};
    header.pFiles = sizeof(DROPFILES);
    std::memcpy(block.data(), &header, sizeof header);
    block += path;
    block.append(2, '\0');
    void* remote = VirtualAllocEx(viewer.process.hProcess, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (remote == nullptr) return false;
    SIZE_T written = 0;
    if (!WriteProcessMemory(viewer.process.hProcess, remote, block.data(), block.size(), &written)) return false;
    return PostMessageA(viewer.window, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0) != 0;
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

// A block of the viewer's memory, for the list view's messages, whose
// pointers the system does not carry from one process to another.
class viewermemory {
public:
    viewermemory(const viewerwindow& viewer, std::size_t size)
        : process_(viewer.process.hProcess),
          at_(VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {}
    ~viewermemory() {
        if (at_ != nullptr) VirtualFreeEx(process_, at_, 0, MEM_RELEASE);
    }
    viewermemory(const viewermemory&) = delete;
    viewermemory& operator=(const viewermemory&) = delete;
    char* at() const { return static_cast<char*>(at_); }
    bool put(std::size_t offset, const void* from, std::size_t size) const {
        SIZE_T n = 0;
        return at_ != nullptr && WriteProcessMemory(process_, at() + offset, from, size, &n) && n == size;
    }
    bool get(std::size_t offset, void* into, std::size_t size) const {
        SIZE_T n = 0;
        return at_ != nullptr && ReadProcessMemory(process_, at() + offset, into, size, &n) && n == size;
    }

private:
    HANDLE process_;
    void* at_;
};

// The text of row `row`'s column `column` in a pane of the viewer.
std::string itemtext(const viewerwindow& viewer, HWND pane, int row, int column) {
    constexpr std::size_t room = 1024;
    viewermemory block(viewer, sizeof(LVITEMA) + room);
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = block.at() + sizeof item;
    item.cchTextMax = room;
    if (!block.put(0, &item, sizeof item)) return "(no memory in the viewer)";
    DWORD_PTR n = 0;
    SendMessageTimeoutA(pane, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(block.at()),
                        SMTO_ABORTIFHUNG, 10000, &n);
    std::string text(room, '\0');
    if (!block.get(sizeof item, text.data(), room)) return "(unread)";
    return text.substr(0, text.find('\0'));
}

// Selects row `row` of a pane, as a click on it would.
bool selectrow(const viewerwindow& viewer, HWND pane, int row) {
    viewermemory block(viewer, sizeof(LVITEMA));
    LVITEMA item = {};
    item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
    DWORD_PTR answer = 0;
    return block.put(0, &item, sizeof item) &&
           SendMessageTimeoutA(pane, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(block.at()),
                               SMTO_ABORTIFHUNG, 10000, &answer) != 0;
}

// The line pane's line, its bytes as they are (up to 64 KiB), which it
// copies into the viewer's memory; under 932 WM_GETTEXT between processes
// would pass them through the code page.
std::string panebytes(const viewerwindow& viewer, HWND pane) {
    constexpr std::size_t room = 1 << 16;
    viewermemory block(viewer, room);
    DWORD_PTR n = 0;
    if (block.at() == nullptr ||
        !SendMessageTimeoutA(pane, LINEPANE_GETBYTES, room, reinterpret_cast<LPARAM>(block.at()), SMTO_ABORTIFHUNG,
                             10000, &n) ||
        n > room)
        return "(no answer)";
    std::string bytes(n, '\0');
    return block.get(0, bytes.data(), n) ? bytes : "(unread)";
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
        while (row < rows && itemtext(viewer, viewer.checkpane, row, 0).rfind(std::string(p->position) + " ", 0) != 0)
            ++row;
        check(row < rows, std::string("the check pane has a finding at ") + p->position);
        if (row == rows) continue;
        const std::string shown = itemtext(viewer, viewer.checkpane, row, 0);
        check(shown == p->shown, std::string("its place in characters: ") + shown + ", not " + p->shown);
        const std::string line = listline(list, p->line);
        check(selectrow(viewer, viewer.checkpane, row) &&
                  waitfor([&] { return panebytes(viewer, pane) == line; }, std::chrono::seconds(10)),
              "selecting it shows its list line: " + panebytes(viewer, pane));
        check(panemark(pane) == p->column, "and marks its place: byte " + std::to_string(panemark(pane)));
    }
}

// File > Save text as, as a person answers its dialog: the file name typed,
// then OK.
std::string savedtext(const viewerwindow& viewer, const std::string& path) {
    DeleteFileA(path.c_str());
    PostMessageA(viewer.window, WM_COMMAND, IDM_SAVETEXT, 0);
    findwindowof search = {viewer.process.dwProcessId, "#32770", nullptr};  // the dialog class
    waitfor([&] {
        EnumWindows(matchwindow, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
    }, windowwait);
    if (search.found == nullptr) return "(no file dialog)";
    HWND name = nullptr;
    waitfor([&] {
        EnumChildWindows(search.found, firstedit, reinterpret_cast<LPARAM>(&name));
        return name != nullptr;
    }, std::chrono::seconds(30));
    if (name == nullptr) return "(no file name box)";
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()), SMTO_ABORTIFHUNG, 10000, &answer);
    PostMessageA(search.found, WM_COMMAND, IDOK, 0);
    waitfor([&] { return statustext(viewer).find("saved the text") != std::string::npos; }, statuswait);
    return readfile(path);
}

// The text and check panes against the command, on one viewer: the list it
// was started with, a dropped list, a missing one.
void testlists(const std::string& viewerexe, const std::string& headline, const std::string& list,
               const std::string& problems) {
    viewerwindow viewer;
    const bool started = startviewer(viewerexe, list, viewer);
    check(started, "the viewer's window appears, on " + list);
    if (!started) {
        if (viewer.process.hProcess != nullptr) TerminateProcess(viewer.process.hProcess, 1);
        return;
    }
    const std::string listtext = capture(quoted(headline) + " " + quoted(list));
    check(statusstarts(viewer, filename(list) + ": " + std::to_string(linecount(listtext)) + " lines"),
          "the status line names the list and its lines: " + statustext(viewer));
    check(rowcount(viewer.textpane) == static_cast<int>(linecount(listtext)), "a row for each line of the text");
    check(!listtext.empty() && copied(viewer, IDM_COPYALL) == listtext,
          "Copy all gives headline.exe's text for " + list + ", byte for byte");

    // A list dropped on the window, by the path the shell gives.
    const std::string problemsfull = fullpath(problems);
    check(dropfile(viewer, problemsfull), "a WM_DROPFILES is posted");
    check(statusstarts(viewer, filename(problems) + ":"), "the dropped list converts: " + statustext(viewer));
    const std::string problemstext = capture(quoted(headline) + " " + quoted(problemsfull));
    check(!problemstext.empty() && copied(viewer, IDM_COPYALL) == problemstext,
          "Copy all gives headline.exe's text for the dropped " + problems);
    const std::string saved = savedtext(viewer, fullpath("viewer-saved.txt"));
    check(saved == problemstext, "File > Save text as writes headline.exe's text: " + statustext(viewer));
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

    // A missing list is told; the text shown stays.
    check(dropfile(viewer, fullpath("no-such-list.txt")), "a WM_DROPFILES of a missing list is posted");
    check(statushas(viewer, "no-such-list.txt: cannot convert: no such file"),
          "the status line tells the missing list: " + statustext(viewer));
    check(alive(viewer), "the window is alive after the missing list");
    // So is a device, in the words of headline --check (its full path is
    // the device's own, \\.\NUL).
    check(dropfile(viewer, fullpath("NUL.txt")), "a WM_DROPFILES of NUL.txt is posted");
    check(statushas(viewer, ": cannot convert: it is not a regular file"),
          "the status line tells the device: " + statustext(viewer));
    check(copied(viewer, IDM_COPYALL) == problemstext, "the last good text stays shown");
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
    const bool started = startviewer(lone, list, viewer);
    check(started, "the viewer's window appears in " + folder);
    if (!started) {
        if (viewer.process.hProcess != nullptr) TerminateProcess(viewer.process.hProcess, 1);
        return;
    }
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
    const bool started = startviewer(viewerexe, "", viewer);
    check(started, "the viewer's window appears, for the names");
    if (!started) {
        if (viewer.process.hProcess != nullptr) TerminateProcess(viewer.process.hProcess, 1);
        return;
    }
    for (const named& c : cases) {
        CreateDirectoryA("viewernames", nullptr);
        CreateDirectoryA(c.folder, nullptr);
        const std::string path = fullpath(std::string(c.folder) + "\\" + c.name);
        check(CopyFileA(list.c_str(), path.c_str(), FALSE) != 0, "the list copied to " + path);
        check(dropfile(viewer, path), "a WM_DROPFILES of " + path + " is posted");
        const bool named = statusstarts(viewer, std::string(c.name) + ": " + std::to_string(lines) + " lines");
        check(named, "the status line names " + std::string(c.name) + " whole: " + statustext(viewer));
        const std::string title = windowtext(viewer.window);
        check(title == std::string(c.name) + " - headlineview", "the title names it whole: " + title);
    }
    closeviewer(viewer);
}

double mebibytes(SIZE_T bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// A 64 MiB realistic list dropped on the window: its last row is read
// through Edit > Copy after End in the text pane. Prints the time from the
// drop to the status line that follows the rows, and the peak memory.
void testbiglist(const std::string& viewerexe, const std::string& headline) {
    const auto shape = headline::bench::namedlist("realistic-64M");
    const std::string big = fullpath("viewer-realistic-64M.txt");
    check(shape && headline::bench::writelist(*shape, big), "a 64 MiB realistic list is written");
    const std::string bigtext = capture(quoted(headline) + " " + quoted(big));
    const auto lastrow = bigtext.rfind('\n', bigtext.size() >= 2 ? bigtext.size() - 2 : 0);
    const std::string last = lastrow == std::string::npos ? bigtext : bigtext.substr(lastrow + 1);
    viewerwindow viewer;
    const bool started = startviewer(viewerexe, "", viewer);
    check(started, "the viewer's window appears");
    if (!started) return;
    PROCESS_MEMORY_COUNTERS before = {};
    before.cb = sizeof before;
    GetProcessMemoryInfo(viewer.process.hProcess, &before, sizeof before);
    const auto dropped = clock::now();
    check(dropfile(viewer, big), "a WM_DROPFILES of the 64 MiB list is posted");
    const bool shown = statusstarts(viewer, filename(big) + ": " + std::to_string(linecount(bigtext)) + " lines");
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
    const auto since = [&](clock::time_point t) {
        return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(t - dropped).count());
    };
    std::printf("64 MiB list: %zu bytes of list, %zu bytes of text, %zu rows; after the drop: first rows at %lld ms, "
                "the check's findings at %lld ms; the viewer's peak working set %.1f MiB before the drop, %.1f MiB "
                "after; peak private bytes %.1f MiB, then %.1f MiB\n",
                shape ? shape->size : 0, bigtext.size(), linecount(bigtext), since(firstrows), since(checked),
                mebibytes(before.PeakWorkingSetSize), mebibytes(after.PeakWorkingSetSize),
                mebibytes(before.PeakPagefileUsage), mebibytes(after.PeakPagefileUsage));
    closeviewer(viewer);
    DeleteFileA(big.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6 || argc > 7 || (argc == 7 && std::strcmp(argv[6], "--big") != 0)) {
        std::fputs("usage: viewerdriver VIEWER HEADLINE FAKEPLUGIN LIST PROBLEMS [--big]\n", stderr);
        return 2;
    }
    if (GetEnvironmentVariableA("DISPLAY", nullptr, 0) == 0)
        std::puts("note: no DISPLAY in the environment; under Wine the window needs an X server (scripts/testwindows)");
    const std::string viewerexe = fullpath(argv[1]);
    const std::string headline = fullpath(argv[2]);
    const std::string list = argv[4];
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
    testnames(viewerexe, list, linecount(capture(quoted(headline) + " " + quoted(list))));
    if (argc == 7) testbiglist(viewerexe, headline);
    std::printf("viewerdriver: %s\n", failures == 0 ? "all passed" : "FAILED");
    return failures == 0 ? 0 : 1;
}
