// The general control command's sub-commands for list views (class SysListView32).
#include <windows.h>

#include "control_command.h"
#include "results.h"

namespace kestrun {

Statement* listViewCommand(Kestrun& k, Statement* st, HWND control, std::int32_t sub) {
    (void)k;
    (void)control;
    (void)sub;
    return st;  // not built yet: every number does nothing
}

}  // namespace kestrun
