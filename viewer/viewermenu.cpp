/*
 * Builds the window's menu bar from lists of command ids and catalog words: each list becomes a
 * popup, and the popups hang on the bar in the order they are added.
 */
#include "viewermenu.h"

#include <initializer_list>

#include "messages.h"
#include "viewerids.h"

namespace headlineview {
namespace {

using headline::msg;
using headline::say;

// The menu bar, in the catalog's words: a command's id and its words; {}
// for a separator.
struct menuitem {
    // 0 marks a separator, so no command may use it as its id; `words` is then not read.
    int id = 0;
    msg words = msg::menufile;
};

HMENU makepopup(std::initializer_list<menuitem> items) {
    HMENU popup = CreatePopupMenu();
    for (const menuitem& item : items) {
        if (item.id == 0)
            AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenuA(popup, MF_STRING, static_cast<UINT_PTR>(item.id), say(item.words).c_str());
    }
    return popup;
}

}  // namespace

HMENU makemenu() {
    HMENU bar = CreateMenu();
    // With MF_POPUP the id argument carries the popup's handle, and the bar owns the popup from
    // then on: destroying the bar destroys it too.
    const auto addpopup = [bar](msg words, HMENU popup) {
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), say(words).c_str());
    };
    // The bare {} keeps the default id 0, so a separator line is drawn above the exit command.
    addpopup(msg::menufile, makepopup({{IDM_OPEN, msg::menuopen},
                                       {IDM_SAVETEXT, msg::menusavetext},
                                       {},
                                       {IDM_EXIT, msg::menuexit}}));
    addpopup(msg::menuedit, makepopup({{IDM_COPY, msg::menucopy},
                                       {IDM_COPYALL, msg::menucopyall},
                                       {IDM_COPYFINDINGS, msg::menucopyfindings},
                                       {},
                                       {IDM_SELECTALL, msg::menuselectall}}));
    addpopup(msg::menuview, makepopup({{IDM_RELOAD, msg::menureload}}));
    return bar;
}

}  // namespace headlineview
