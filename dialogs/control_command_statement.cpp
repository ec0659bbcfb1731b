// CONTROLCMD: finds the control and hands the statement to its class's sub-commands.
#include <windows.h>

#include <cstring>

#include "control_args.h"
#include "control_command.h"
#include "results.h"
#include "window_args.h"

namespace kestrun {

// Reads at most 19 characters of the class name (the buffer keeps room for the terminator), which
// fits the longest name tested here, "msctls_statusbar32" at 18. The list view's name is checked
// first and exactly; each later test runs only when the ones before it fail.
ControlSubCommands subCommandsFor(HWND control) {
    char className[20] = {};
    ::GetClassNameA(control, className, sizeof className);
    if (std::strcmp(className, "SysListView32") == 0) return listViewCommand;
    // Only the first 8 characters are compared, so any class whose name starts with RichEdit in
    // any case, such as "RichEdit20A" or "RICHEDIT50W", gets the rich-edit sub-commands.
    if (::_strnicmp(className, "RichEdit", 8) == 0) return richEditCommand;
    if (::_stricmp(className, "msctls_statusbar32") == 0) return statusBarCommand;
    if (::_stricmp(className, "ToolbarWindow32") == 0) return toolbarCommand;
    if (::_stricmp(className, "EDIT") == 0) return editCommand;
    return nullptr;
}

// An index at or past argCount is error 56 before anything is fetched, so a sub-command that asks
// for more arguments than were written fails with that code.
bool subInt(Kestrun& k, Statement* st, int i, std::int32_t& value) {
    if (i >= st->argCount) {
        k.errorCode = 56;
        return false;
    }
    return fetchInt(k, st, i, value);
}

bool subText(Kestrun& k, Statement* st, int i, std::string& text) {
    if (i >= st->argCount) {
        k.errorCode = 56;
        return false;
    }
    ArgValue value;
    if (!k.getArg(value, st, i, TypeString)) return false;
    const TextView view = textOf(k, value);
    // Copies the bytes, so the caller's text does not depend on the variable's storage after later
    // arguments are fetched.
    text.assign(view.text, view.length);
    return true;
}

// CONTROLCMD window-or-dialog, id, sub-command, ...: the class's sub-command, with its result.
Statement* Kestrun::CmdControlCommand(Statement* st) {
    // Fewer than three arguments is 56 before any argument is fetched.
    if (st->argCount < 3) return failStatement(*this, 56);
    HWND control = fetchControl(*this, st);
    if (!control) return nullptr;
    std::int32_t sub = 0;
    if (!fetchInt(*this, st, 2, sub)) return nullptr;
    if (!::IsWindow(control)) return failStatement(*this, 30);  // closed while fetching
    // The class is read only after the control is known to still exist; a class with no table is
    // 31.
    ControlSubCommands commands = subCommandsFor(control);
    if (!commands) return failStatement(*this, 31);
    // The class's function returns st for a sub-command number it does not know, so such a
    // statement succeeds without doing anything.
    return commands(*this, st, control, sub);
}

}  // namespace kestrun
