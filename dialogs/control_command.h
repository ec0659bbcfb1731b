// The general control command: one statement that reaches list views, status bars, toolbars,
// edit boxes and rich-edit boxes through a numbered sub-command. The statement finds the control
// and its class; each class's sub-commands live in a file of their own.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "kestrun.h"

namespace kestrun {

// The sub-commands of one control class. Each takes the control found from arguments 0 and 1 and
// the sub-command number from argument 2, fetches its own arguments from index 3 on (in order,
// stopping at the first error) and sets the statement's result as its table says. A number the
// class does not know does nothing. Returns st, or null with errorCode set.
using ControlSubCommands = Statement* (*)(Kestrun& k, Statement* st, HWND control, std::int32_t sub);

Statement* listViewCommand(Kestrun& k, Statement* st, HWND control, std::int32_t sub);
Statement* statusBarCommand(Kestrun& k, Statement* st, HWND control, std::int32_t sub);
Statement* toolbarCommand(Kestrun& k, Statement* st, HWND control, std::int32_t sub);
Statement* editCommand(Kestrun& k, Statement* st, HWND control, std::int32_t sub);
Statement* richEditCommand(Kestrun& k, Statement* st, HWND control, std::int32_t sub);

// The sub-command table for control's window class, or null when the class has none. The list
// view's class is compared exactly, the others ignoring case (a rich-edit class that reports
// itself in capitals is still a rich edit).
ControlSubCommands subCommandsFor(HWND control);

// Argument i of a sub-command as a 32-bit integer (any numeric type). A missing argument is
// error 56. False with errorCode set.
bool subInt(Kestrun& k, Statement* st, int i, std::int32_t& value);

// Argument i of a sub-command as a copy of a STRING's text (read within its variable's storage).
// A missing argument is error 56. False with errorCode set.
bool subText(Kestrun& k, Statement* st, int i, std::string& text);

}  // namespace kestrun
