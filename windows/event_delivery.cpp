// Event delivery: runs the program's handler subroutine of a window or dialog for one event.
#include <windows.h>

#include <cstring>

#include "kestrun.h"
#include "kestrun_wnd.h"
#include "window_object.h"

namespace kestrun {

namespace {

// The entries every delivery saves and puts back (entry 55, the last menu command, is kept).
constexpr int kRestoredEntries[] = {kEventCodeConstant,   kEventWParamConstant, kEventLParamConstant,
                                    kEventXConstant,      kEventYConstant,      kWindowConstant,
                                    kEventNotifyConstant, kEventControlConstant};
constexpr int kRestoredCount = sizeof kRestoredEntries / sizeof kRestoredEntries[0];

std::uint32_t wordOf(const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }

// The object of the window that a menu command of window concerns: for an MDI frame its active
// document window, else the window's topmost child, when that child is a window the program
// knows; otherwise the window itself.
std::uint32_t menuEventObject(win32::WindowObject* window) {
    auto* programWindow = dynamic_cast<CKestrunWnd*>(window);
    if (!programWindow || !programWindow->hwnd()) return wordOf(window);
    HWND top = nullptr;
    if (programWindow->isMdiFrame() && programWindow->clientArea()) top = ::GetTopWindow(programWindow->clientArea());
    if (!top) top = ::GetTopWindow(programWindow->hwnd());
    win32::WindowObject* child = win32::WindowObject::fromHandle(top);
    return wordOf(child ? child : window);
}

std::uint32_t lowWord(std::uint32_t v) { return v & 0xFFFFu; }
std::uint32_t highWord(std::uint32_t v) { return v >> 16; }

}  // namespace

// 1. Nothing is delivered without an object and record, after an error, or without a program.
// 2. The event goes into entries 0 to 4 and 72, rewritten by message: notifications and control
//    commands become 0x8004 (notification code in 47, control id in 63), menu commands 0x8003
//    (command id in 55, the window concerned in 72), scroll messages give the scroll code and
//    position and the scroll bar's id, mouse messages the key flags and the client point, close
//    requests and sizing the object in lParam.
// 3. The handler subroutine runs through the subroutine call, nested in the current statement;
//    after it the current line is the one before. A handler that failed leaves the line where
//    it failed (the run stops there) and ends a dialog with result 0.
// 4. Entries 0 to 4, 47, 63 and 72 get their earlier values back.
std::int32_t Kestrun::dispatchEvent(void* object, const EventRecord* record) {
    if (!object || !record || errorCode != 0 || !lines || lineCount == 0) return 0;
    auto* target = static_cast<win32::WindowObject*>(object);
    std::uint32_t saved[kRestoredCount];
    for (int i = 0; i < kRestoredCount; ++i) saved[i] = constants[kRestoredEntries[i]];
    const bool dialog = target->isDialog();

    const std::uint32_t message = record->message;
    const std::uint32_t wParam = record->wParam;
    const std::uint32_t lParam = record->lParam;
    constants[kEventCodeConstant] = message;
    constants[kEventWParamConstant] = wParam;
    constants[kEventLParamConstant] = lParam;
    constants[kEventXConstant] = static_cast<std::uint32_t>(record->x);
    constants[kEventYConstant] = static_cast<std::uint32_t>(record->y);
    constants[kWindowConstant] = wordOf(object);

    if (message == WM_NOTIFY) {
        constants[kEventCodeConstant] = kControlEventMessage;
        if (const auto* header = reinterpret_cast<const NMHDR*>(static_cast<std::uintptr_t>(lParam))) {
            constants[kEventNotifyConstant] = header->code;
            constants[kEventControlConstant] = static_cast<std::uint32_t>(header->idFrom) - kControlIdOffset;
        }
    } else if (message == WM_COMMAND || message == kControlEventMessage) {
        if (lParam != 0) {
            constants[kEventCodeConstant] = kControlEventMessage;
            constants[kEventNotifyConstant] = highWord(wParam);
            constants[kEventControlConstant] = lowWord(wParam) - kControlIdOffset;
        } else {
            constants[kEventCodeConstant] = kMenuEventMessage;
            constants[kEventMenuConstant] = lowWord(wParam) - kControlIdOffset;
            if (!dialog) constants[kWindowConstant] = menuEventObject(target);
        }
    } else if (message == WM_HSCROLL || message == WM_VSCROLL) {
        HWND bar = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(lParam));
        constants[kEventControlConstant] = bar ? static_cast<std::uint32_t>(::GetDlgCtrlID(bar)) - kControlIdOffset : 0;
        constants[kEventWParamConstant] = lowWord(wParam);
        constants[kEventLParamConstant] = highWord(wParam);
    } else if (message >= WM_MOUSEMOVE && message <= WM_RBUTTONDBLCLK) {
        constants[kEventLParamConstant] = wParam;
        constants[kEventXConstant] = lowWord(lParam);
        constants[kEventYConstant] = highWord(lParam);
    } else if (message == kCloseRequestMessage || message == kSizeEventMessage) {
        constants[kWindowConstant] = lParam;
    }

    std::int32_t result = 0;
    if (Statement* call = newStatement(1)) {
        call->code = 44;
        call->argCount = 1;
        call->resultType = kNoResult;
        std::strncpy(call->args[0], target->eventHandlerName(), kArgSlotSize - 1);
        call->args[0][kArgSlotSize - 1] = '\0';
        call->argKinds[0] = ArgVariable;
        call->text = call->args[0];
        const std::uint32_t line = currentLine;
        // The object may go while its handler runs (the handler closes it); nothing below reads it
        // but a dialog's window, taken now.
        HWND dialogWindow = dialog ? target->hwnd() : nullptr;
        bool called;
        {
            NestedLines handler(*this);
            called = CmdCallSub(call) != nullptr;
        }
        if (called) {
            if (call->resultType == TypeInt && resultInt && resultInt->data)
                std::memcpy(&result, resultInt->data, sizeof result);
            currentLine = line;
        } else if (dialogWindow && ::IsWindow(dialogWindow)) {
            ::EndDialog(dialogWindow, 0);
        }
        freeStatement(call);
    }
    for (int i = 0; i < kRestoredCount; ++i) constants[kRestoredEntries[i]] = saved[i];
    return result;
}

}  // namespace kestrun
