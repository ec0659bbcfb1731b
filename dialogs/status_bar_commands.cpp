// The general control command's sub-commands for status bars: parts, their texts, and fitting
// the bar to its window again.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "control_command.h"
#include "results.h"

namespace kestrun {

namespace {

// The most parts a status bar takes.
constexpr std::int32_t kMostParts = 256;

// Sub-command 0: the number of parts (argument 3) and the INT variable or array element holding
// their right edges (argument 4). A fourth argument that is no variable does nothing. The count
// is cut to the elements the variable holds from the one it names, so the bar never reads past
// the variable's storage.
Statement* setParts(Kestrun& k, Statement* st, HWND control) {
    std::int32_t parts = 0;
    if (!subInt(k, st, 3, parts)) return nullptr;
    if (st->argCount <= 4) return failStatement(k, 56);
    ArgValue edges;
    if (!k.getArg(edges, st, 4, TypeInt)) return nullptr;
    const Variable* v = edges.variable;
    if (!v || !edges.address) return st;
    std::int32_t available = 1;
    if (v->isArray && v->base && edges.address >= v->base) {
        const std::size_t offset = static_cast<std::size_t>(edges.address - v->base) / 4;
        available = offset < v->count ? static_cast<std::int32_t>(v->count - offset) : 0;
    }
    if (parts > available) parts = available;
    if (parts > kMostParts) parts = kMostParts;
    if (parts < 0) parts = 0;
    if (::IsWindow(control))
        ::SendMessageA(control, SB_SETPARTS, static_cast<WPARAM>(parts), reinterpret_cast<LPARAM>(edges.address));
    return st;
}

}  // namespace

Statement* statusBarCommand(Kestrun& k, Statement* st, HWND control, std::int32_t sub) {
    switch (sub) {
        case 0:
            return setParts(k, st, control);
        case 1: {
            std::int32_t part = 0;
            std::string text;
            if (!subInt(k, st, 3, part) || !subText(k, st, 4, text)) return nullptr;
            if (::IsWindow(control))
                ::SendMessageA(control, SB_SETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text.c_str()));
            return st;
        }
        case 2:
            ::SendMessageA(control, WM_SIZE, 0, 0);
            return st;
        default:
            return st;
    }
}

}  // namespace kestrun
