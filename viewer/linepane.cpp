/*
 * Draws one line of a list in a child window and answers messages that read its bytes and mark
 * back. registerlinepane must run before makelinepane, which stores the font and the lead bytes
 * that painting needs. From then on showlistline and showlinenote only change the shared state and
 * invalidate the window. The next WM_PAINT draws from that state into an off-screen bitmap: the
 * label first, then the pieces from splitpieces, character by character. The text and byte
 * messages read the same state, so they give the whole line even where the drawing is cut.
 */
#include "linepane.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "messages.h"
#include "systemcodepage.h"
#include "viewerids.h"

namespace headlineview {

using headline::msg;
using headline::say;

// Every word the pane and the place of a finding show, the catalog's.
std::string nolineselected() { return say(msg::nolineselected); }
std::string checkpending() { return say(msg::checkpending); }
std::string notinchecked(std::uint64_t line) { return say(msg::notinchecked, {std::to_string(line)}); }
std::string checknotread() { return say(msg::checknotread); }
std::string linesnotindexed() { return say(msg::linesnotindexed); }
std::string placewithcharacter(const std::string& position, std::uint64_t character) {
    return say(msg::placewithcharacter, {position, std::to_string(character)});
}
namespace {
std::string linelabel(std::uint64_t line, bool otherversion) {
    return say(otherversion ? msg::linelabelchecked : msg::linelabel, {std::to_string(line)});
}
constexpr char linecut[] = "...";
constexpr char crmark[] = "CR";
constexpr char zeromark[] = "NUL";
constexpr char paneclass[] = "headlinelistline";

// Tints: each field its own, the tail the text loses its own; the fields
// the headline keeps are underlined as well.
constexpr COLORREF fieldtints[] = {RGB(206, 236, 206), RGB(222, 226, 242), RGB(242, 230, 196), RGB(232, 232, 232)};
constexpr COLORREF tailtint = RGB(246, 214, 214);
constexpr COLORREF keptbar = RGB(0, 128, 0);
constexpr COLORREF markcolour = RGB(0, 90, 200);

// The one pane's state: the line shown, or the note that says why none is.
struct linestate {
    HFONT font = nullptr;
    // Needed wherever the line is walked, since which bytes pair into one character depends on
    // this set.
    headline::leadbyteset lead;
    // Borrowed, not copied: each paint and each text message reads through it, so the lines must
    // outlive their showing or be detached first with showlinenote.
    const listlines* lines = nullptr;
    std::uint64_t line = 0;
    // Counts bytes from 1, with 0 for no mark; paintline turns it into an offset from 0.
    std::uint64_t column = 0;
    // Set when there is no line to show; while it is empty, paintline draws nolineselected()
    // instead.
    std::string note;
    bool otherversion = false;
};
linestate state;

// An empty result means either no line or a line without bytes; showsline() tells the two apart.
std::string_view shownline() {
    return state.lines != nullptr && state.lines->has(state.line) ? state.lines->line(state.line) : std::string_view();
}
bool showsline() { return state.lines != nullptr && state.lines->has(state.line); }

COLORREF tintof(const linepiece& p) {
    if (p.kind == piecekind::tail) return tailtint;
    if (p.kind == piecekind::separator) return GetSysColor(COLOR_WINDOW);
    // Fields 1 to 3 take tints 0 to 2 and every later field shares tint 3. Separators and tails
    // carry field number 0, so they must have returned above or the index would be -1.
    const int i = p.field < 4 ? p.field - 1 : 3;
    return fieldtints[i];
}

void fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    const RECT box = {left, top, right, bottom};
    SetBkColor(dc, colour);
    // With ETO_OPAQUE and no text, the call just fills the box with the background colour, so no
    // brush has to be made and deleted.
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &box, nullptr, 0, nullptr);
}

int textwidth(HDC dc, const char* text, std::size_t length) {
    SIZE size = {};
    GetTextExtentPoint32A(dc, text, static_cast<int>(length), &size);
    return size.cx;
}

// Where a row of the line is drawn.
struct pen {
    HDC dc;
    int x;
    int top;
    int bottom;
    int texttop;
    int tabwidth;
    int right;
};

// A byte with no glyph of its own: a word in a frame.
int drawboxed(pen& p, const std::string& word, COLORREF back) {
    // The 4 extra pixels leave 2 on each side of the word, for the frame and a gap.
    const int width = textwidth(p.dc, word.data(), word.size()) + 4;
    fill(p.dc, p.x, p.top, p.x + width, p.bottom, back);
    SetTextColor(p.dc, GetSysColor(COLOR_GRAYTEXT));
    TextOutA(p.dc, p.x + 2, p.texttop, word.data(), static_cast<int>(word.size()));
    // The frame ends at p.bottom - 3, clear of the two rows at the bottom where paintline draws
    // the bar of a kept field.
    const RECT frame = {p.x + 1, p.texttop, p.x + width - 1, p.texttop + (p.bottom - p.texttop) - 3};
    FrameRect(p.dc, &frame, GetSysColorBrush(COLOR_GRAYTEXT));
    return width;
}

// A TAB: an arrow across a cell of two average characters.
int drawtab(pen& p, COLORREF back) {
    fill(p.dc, p.x, p.top, p.x + p.tabwidth, p.bottom, back);
    HPEN line = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_GRAYTEXT));
    HGDIOBJ old = SelectObject(p.dc, line);
    const int y = (p.top + p.bottom) / 2;
    const int from = p.x + 2, to = p.x + p.tabwidth - 3, head = (p.tabwidth / 4 > 2 ? p.tabwidth / 4 : 2);
    MoveToEx(p.dc, from, y, nullptr);
    LineTo(p.dc, to, y);
    MoveToEx(p.dc, to - head, y - head, nullptr);
    LineTo(p.dc, to, y);
    // LineTo leaves out its end point, so this stroke aims one pixel further to make both halves
    // of the arrowhead equally long.
    LineTo(p.dc, to - head - 1, y + head + 1);
    // The pen must be out of the device context before it is deleted.
    SelectObject(p.dc, old);
    DeleteObject(line);
    return p.tabwidth;
}

std::string hexof(unsigned char b) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", b);
    return text;
}

// One character of the line: its glyph, or a mark for a byte without one.
int drawcharacter(pen& p, std::string_view c, COLORREF back, bool marked) {
    const COLORREF ground = marked ? markcolour : back;
    const auto first = static_cast<unsigned char>(c[0]);
    if (c.size() == 1) {
        if (first == '\t') return drawtab(p, ground);
        if (first == '\r') return drawboxed(p, crmark, ground);
        if (first == 0) return drawboxed(p, zeromark, ground);
        if (first < 0x20 || first == 0x7F || state.lead.contains(first)) return drawboxed(p, hexof(first), ground);
    } else if (static_cast<unsigned char>(c[1]) < 0x20) {  // a lead byte and a TAB as its trail byte
        const int lead = drawboxed(p, hexof(first), ground);
        // drawtab draws at p.x, so the position moves past the hex box for the call and is then
        // put back, as the caller adds the sum of both widths.
        p.x += lead;
        const int tab = drawtab(p, ground);
        p.x -= lead;
        return lead + tab;
    }
    const int width = textwidth(p.dc, c.data(), c.size());
    fill(p.dc, p.x, p.top, p.x + width, p.bottom, ground);
    SetTextColor(p.dc, marked ? RGB(255, 255, 255) : GetSysColor(COLOR_WINDOWTEXT));
    TextOutA(p.dc, p.x, p.texttop, c.data(), static_cast<int>(c.size()));
    return width;
}

// The first byte drawn: the line's start, or, where the marked byte lies
// beyond the pane's width, a character some way before it.
std::size_t firstshown(std::string_view line, std::size_t mark, int room, int average) {
    const std::size_t fits = static_cast<std::size_t>(room > average ? room / (average > 0 ? average : 1) : 1);
    // With room 400 and average 8, 50 characters fit: a mark at 10 starts the row at 0, while a
    // mark at 200 starts it at 175, or at the start of the character holding that byte.
    if (mark + 4 < fits) return 0;
    return characterstart(line, mark > fits / 2 ? mark - fits / 2 : 0, state.lead);
}

void paintline(HDC dc, const RECT& client) {
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    pen p = {dc, 4, 2, client.bottom - 2, 0, 2 * metrics.tmAveCharWidth, client.right - 4};
    p.texttop = p.top + (p.bottom - p.top - metrics.tmHeight) / 2;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    if (!showsline()) {
        // The conditional yields a temporary string, which the reference keeps alive until the
        // block ends.
        const std::string& note = state.note.empty() ? nolineselected() : state.note;
        TextOutA(dc, p.x, p.texttop, note.data(), static_cast<int>(note.size()));
        return;
    }
    const std::string label = linelabel(state.line, state.otherversion);
    TextOutA(dc, p.x, p.texttop, label.data(), static_cast<int>(label.size()));
    p.x += textwidth(dc, label.data(), label.size()) + metrics.tmAveCharWidth;
    const std::string_view line = shownline();
    const bool marks = state.column > 0;
    const std::size_t mark = marks ? static_cast<std::size_t>(state.column - 1) : 0;
    const std::size_t first =
        marks ? firstshown(line, mark < line.size() ? mark : line.size(), p.right - p.x, metrics.tmAveCharWidth) : 0;
    if (first > 0) {
        TextOutA(dc, p.x, p.texttop, linecut, static_cast<int>(sizeof linecut - 1));
        p.x += textwidth(dc, linecut, sizeof linecut - 1);
    }
    // Enough of the line to fill the pane: its bytes, a few a pixel at most.
    const std::size_t enough = first + static_cast<std::size_t>(p.right > 0 ? p.right : 0) + 16;
    // Cuts on a character's start, so a two-byte character is never split and its lead byte shown
    // as a lone one.
    const std::size_t partend = enough < line.size() ? characterstart(line, enough, state.lead) : line.size();
    const std::string_view part = line.substr(0, partend);
    // The split begins at the line's start even when drawing begins at `first`, because field
    // numbers, and with them tints and kept marks, depend on all that comes before.
    for (const linepiece& piece : splitpieces(part, state.lead, first)) {
        const COLORREF back = tintof(piece);
        const int keptfrom = p.x;
        // A piece may begin before the first byte drawn; only its visible rest is painted.
        std::size_t at = piece.start > first ? piece.start : first;
        const std::size_t end = piece.start + piece.length;
        while (at < end && p.x < p.right) {
            const std::size_t length = characterlength(part, at, state.lead);
            // The test spans the character's whole length, so a mark on a trail byte highlights
            // both bytes.
            p.x += drawcharacter(p, part.substr(at, length), back, marks && mark >= at && mark < at + length);
            at += length;
        }
        // Drawn after the characters, whose backgrounds reach down to p.bottom and would cover it.
        if (piece.kept) fill(dc, keptfrom, p.bottom - 2, p.x, p.bottom, keptbar);
        if (p.x >= p.right) return;
    }
    if (marks && mark >= line.size() && part.size() == line.size()) {  // the place is the line's end: a caret there
        fill(dc, p.x, p.top, p.x + 2, p.bottom, markcolour);
    }
}

void onpaint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    HDC buffer = CreateCompatibleDC(dc);
    // Made from the window's context, since a new memory context holds a monochrome bitmap. The
    // pane is created with size 0, hence the minimum of 1.
    HBITMAP bitmap =
        CreateCompatibleBitmap(dc, client.right > 0 ? client.right : 1, client.bottom > 0 ? client.bottom : 1);
    HGDIOBJ oldbitmap = SelectObject(buffer, bitmap);
    HGDIOBJ oldfont = SelectObject(buffer, state.font);
    fill(buffer, 0, 0, client.right, client.bottom, GetSysColor(COLOR_WINDOW));
    paintline(buffer, client);
    BitBlt(dc, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
    // The old font and bitmap go back first, so that the bitmap can be deleted; the font itself is
    // not deleted here.
    SelectObject(buffer, oldfont);
    SelectObject(buffer, oldbitmap);
    DeleteObject(bitmap);
    DeleteDC(buffer);
    EndPaint(window, &paint);
}

// The line's bytes as they are, or the note shown in their place.
LRESULT ongettext(WPARAM size, char* into) {
    if (size == 0 || into == nullptr) return 0;
    const std::string_view text = showsline() ? shownline() : std::string_view(state.note);
    // One byte is kept for the terminator: with size 5, a 10-byte line gives 4 bytes and a zero,
    // and returns 4.
    const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    text.copy(into, n);
    into[n] = 0;
    return static_cast<LRESULT>(n);
}

// The line's bytes, none of them passed through a code page.
LRESULT ongetbytes(WPARAM size, char* into) {
    const std::string_view line = shownline();
    const std::size_t n = line.size() < size ? line.size() : size;
    if (into != nullptr) line.copy(into, n);
    return static_cast<LRESULT>(n);
}

LRESULT CALLBACK lineproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_PAINT: onpaint(window); return 0;
    // Claims the erasing as done; onpaint fills the whole client area itself, which avoids
    // flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: InvalidateRect(window, nullptr, FALSE); return 0;
    case WM_GETTEXT: return ongettext(wparam, reinterpret_cast<char*>(lparam));
    case LINEPANE_GETBYTES: return ongetbytes(wparam, reinterpret_cast<char*>(lparam));
    case LINEPANE_GETMARK: return showsline() ? static_cast<LRESULT>(state.column) : 0;
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(showsline() ? shownline().size() : state.note.size());
    default: return DefWindowProcA(window, message, wparam, lparam);
    }
}

}  // namespace

bool registerlinepane(HINSTANCE instance) {
    WNDCLASSEXA type = {};
    type.cbSize = sizeof type;
    type.lpfnWndProc = lineproc;
    type.hInstance = instance;
    type.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    type.lpszClassName = paneclass;
    return RegisterClassExA(&type) != 0;
}

HWND makelinepane(HWND parent, int id, HFONT font) {
    state.font = font;
    state.lead = headline::readsystemleadbytes();
    return CreateWindowExA(WS_EX_CLIENTEDGE, paneclass, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
}

int linepaneheight(HWND pane) {
    HDC dc = GetDC(pane);
    HGDIOBJ old = SelectObject(dc, state.font);
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(pane, dc);
    // Text 16 high with edges of 2 gives 32, so a client area of 28: paintline then uses rows 2 to
    // 26, with the text from 6 to 22 and the bar from 24.
    return metrics.tmHeight + 12 + 2 * GetSystemMetrics(SM_CYEDGE);
}

void showlistline(HWND pane, const listlines& lines, std::uint64_t line, std::uint64_t column, bool otherversion) {
    state.lines = &lines;
    state.otherversion = otherversion;
    state.line = line;
    state.column = column;
    // When the line is not in `lines`, the pointer stays set but has() fails, so the pane falls
    // back to this note.
    state.note = lines.has(line) ? std::string() : notinchecked(line);
    InvalidateRect(pane, nullptr, FALSE);
}

void showlinenote(HWND pane, const std::string& note) {
    // Lets go of the lines, after which their owner may change or free them.
    state.lines = nullptr;
    state.line = 0;
    state.column = 0;
    state.note = note;
    InvalidateRect(pane, nullptr, FALSE);
}

}  // namespace headlineview
