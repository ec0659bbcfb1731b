// The event wait and window timers.
#include <windows.h>

#include "kestrun_wnd.h"
#include "results.h"
#include "window_args.h"

namespace kestrun {

namespace {

// Takes one message queued for a window or dialog of the object list, newest object first. The
// object whose message was taken, or null when none had one.
win32::WindowObject* takeProgramMessage(Kestrun& k, MSG& message) {
    win32::WindowObject* target = nullptr;
    k.objectList.forEach([&](void* object) {
        if (target || !object) return;
        auto* candidate = static_cast<win32::WindowObject*>(object);
        // A window already destroyed has no handle; a null filter would take any message.
        if (candidate->hwnd() && ::PeekMessageA(&message, candidate->hwnd(), 0, 0, PM_REMOVE)) target = candidate;
    });
    return target;
}

// The program's object whose window a message was queued for, or null.
win32::WindowObject* programObjectOf(Kestrun& k, HWND window) {
    win32::WindowObject* object = win32::WindowObject::fromHandle(window);
    return object && k.isLiveObject(object) ? object : nullptr;
}

void deliverCloseRequest(Kestrun& k, win32::WindowObject* target, const MSG& message) {
    EventRecord record{message.message, static_cast<std::uint32_t>(message.wParam),
                       static_cast<std::uint32_t>(message.lParam), message.pt.x, message.pt.y};
    k.dispatchEvent(target, &record);
}

// Handles one message of a program window or dialog: dialog keyboard handling first where it
// applies, else translated and dispatched; a posted close request then goes to the handler.
void handleProgramMessage(Kestrun& k, win32::WindowObject* target, MSG& message) {
    auto* window = dynamic_cast<CKestrunWnd*>(target);
    const bool dialogKeys = target->isDialog() || (window && window->dialogKeys);
    const bool isCloseRequest = message.message == kCloseRequestMessage;
    {
        win32::WindowObject::UseGuard inUse(target);
        if (!(dialogKeys && ::IsDialogMessageA(target->hwnd(), &message))) {
            ::TranslateMessage(&message);
            ::DispatchMessageA(&message);
        }
    }
    if (isCloseRequest && k.isLiveObject(target)) deliverCloseRequest(k, target, message);
}

// Dispatches every message queued for the thread. A close request among them still reaches the
// program's handler, so a close box is never lost to this pass. True when there was anything to
// dispatch: its handling may have run a handler of the program.
bool pumpThreadMessages(Kestrun& k) {
    MSG message;
    bool dispatched = false;
    while (k.errorCode == 0 && ::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        dispatched = true;
        if (message.message == kCloseRequestMessage) {
            if (win32::WindowObject* target = programObjectOf(k, message.hwnd)) {
                deliverCloseRequest(k, target, message);
                continue;
            }
        }
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
    return dispatched;
}

// Argument idArg, when present, as a timer id (an integer; default 1). False with errorCode set.
bool fetchTimerId(Kestrun& k, Statement* st, int idArg, UINT_PTR& id) {
    std::int32_t value = 1;
    if (idArg < st->argCount && !fetchInt(k, st, idArg, value)) return false;
    id = static_cast<UINT_PTR>(static_cast<std::uint32_t>(value));
    return true;
}

}  // namespace

// WAITEVENT [anything]: one pass of the program's event loop.
// 1. More than one argument: 1. With one (never evaluated) the pass does not sleep.
// 2. One message queued for a window or dialog of the object list is taken (newest object first).
// 3. If none was: every message queued for the thread is dispatched, then (unless not sleeping,
//    or there was something to dispatch) the pass sleeps until a message arrives, and looks for a
//    program message once more. A message that arrives between the first look and the dispatch
//    may run a handler there (a click on the close box, whose close request the handler answers
//    by ending the wait): sleeping after it would wait for a message that may never come.
// 4. The program message found is handled (dialog keys, or translated and dispatched; a close
//    request goes to the handler).
// Null when a handler set an error, so the run stops.
Statement* Kestrun::CmdWaitEvent(Statement* st) {
    if (st->argCount > 1) return failStatement(*this, 1);
    const bool sleep = st->argCount == 0;
    MSG message;
    win32::WindowObject* target = takeProgramMessage(*this, message);
    if (!target) {
        const bool dispatched = pumpThreadMessages(*this);
        if (errorCode) return nullptr;
        if (sleep && !dispatched) ::WaitMessage();
        target = takeProgramMessage(*this, message);
    }
    if (target) handleProgramMessage(*this, target, message);
    return errorCode ? nullptr : st;
}

// SETTIMER window-or-dialog, interval [, id]: starts (or restarts with the new interval) the
// window's timer of that id (default 1); each expiry is event 0x113 with the id in entry 1.
Statement* Kestrun::CmdSetTimer(Statement* st) {
    if (st->argCount != 2 && st->argCount != 3) return failStatement(*this, 56);
    win32::WindowObject* object = fetchWindowObject(*this, st, 0, WantWindowOrDialog);
    if (!object) return nullptr;
    std::int32_t interval;
    UINT_PTR id;
    if (!fetchInt(*this, st, 1, interval) || !fetchTimerId(*this, st, 2, id) || !stillHeld(*this, object)) return nullptr;
    if (object->hwnd()) ::SetTimer(object->hwnd(), id, static_cast<UINT>(interval), nullptr);
    return st;
}

// KILLTIMER window-or-dialog [, id]: stops the window's timer of that id (default 1).
Statement* Kestrun::CmdKillTimer(Statement* st) {
    if (st->argCount != 1 && st->argCount != 2) return failStatement(*this, 56);
    win32::WindowObject* object = fetchWindowObject(*this, st, 0, WantWindowOrDialog);
    UINT_PTR id;
    if (!object || !fetchTimerId(*this, st, 1, id) || !stillHeld(*this, object)) return nullptr;
    if (object->hwnd()) ::KillTimer(object->hwnd(), id);
    return st;
}

}  // namespace kestrun
