// SENDMESSAGE: a raw platform message to a window, a dialog, a control or any window handle.
#include <windows.h>

#include "control_args.h"
#include "results.h"
#include "window_args.h"

namespace kestrun {

namespace {

// The second message parameter from a fetched value: a STRING's text address, the 32-bit value of
// a CHAR, INT, FLOAT, WORD or DOUBLE, the address a MEMORY or POINTER holds. False for any other
// type.
bool secondParameterOf(const ArgValue& value, LPARAM& out) {
    switch (value.valueType) {
        case TypeString: out = reinterpret_cast<LPARAM>(value.text); return true;
        case TypeChar:
        case TypeInt:
        case TypeFloat:
        case TypeWord:
        case TypeDouble:
        case TypeUInt: out = static_cast<LPARAM>(value.intValue); return true;
        case TypeMemory:
        case TypePointer: out = static_cast<LPARAM>(value.object); return true;
        default: return false;
    }
}

}  // namespace

// SENDMESSAGE target, message, wParam, lParam [, id]: INT what the message returns.
// 1. The target: a WINDOW or DIALOG value, or an INT variable holding a window handle (25 for
//    anything else, and for a window or dialog variable without object).
// 2. The message and wParam (numbers); lParam as its type gives it (14 for a type without a
//    32-bit view).
// 3. With an id, the target's control of that id (30 when none). An id that cannot be fetched
//    sends the message to the target itself, and the statement then fails with the fetch's error.
Statement* Kestrun::CmdSendMessage(Statement* st) {
    if (st->argCount != 4 && st->argCount != 5) return failStatement(*this, 56);
    ArgValue target;
    if (!getArg(target, st, 0, WantAny)) return nullptr;
    win32::WindowObject* object = nullptr;
    HWND window = nullptr;
    if (target.valueType == TypeWindow || target.valueType == TypeDialog) {
        void* held = reinterpret_cast<void*>(target.object);
        if (!held || !isLiveObject(held)) return failStatement(*this, 25);
        object = static_cast<win32::WindowObject*>(held);
    } else if (target.valueType == TypeInt && target.variable) {
        window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(target.intValue)));
    } else {
        return failStatement(*this, 25);
    }
    std::int32_t message, first;
    if (!fetchInt(*this, st, 1, message) || !fetchInt(*this, st, 2, first)) return nullptr;
    ArgValue second;
    if (!getArg(second, st, 3, WantAny)) return nullptr;
    LPARAM secondWord = 0;
    if (!secondParameterOf(second, secondWord)) return failStatement(*this, 14);
    if (object) {
        if (!stillHeld(*this, object)) return nullptr;
        window = object->hwnd();
    }
    std::uint8_t idError = 0;
    if (st->argCount == 5) {
        std::int32_t id = 0;
        if (fetchInt(*this, st, 4, id)) {
            if (object && !stillHeld(*this, object)) return nullptr;
            window = object ? object->hwnd() : window;
            HWND control = window ? ::GetDlgItem(window, platformControlId(id)) : nullptr;
            if (!control) return failStatement(*this, 30);
            window = control;
        } else {
            idError = errorCode;
            errorCode = 0;
            if (object && !stillHeld(*this, object)) return nullptr;
            window = object ? object->hwnd() : window;
        }
    }
    LRESULT answer = 0;
    if (object) {
        win32::WindowObject::UseGuard inUse(object);
        answer = ::SendMessageA(window, static_cast<UINT>(message), static_cast<WPARAM>(first), secondWord);
    } else {
        answer = ::SendMessageA(window, static_cast<UINT>(message), static_cast<WPARAM>(first), secondWord);
    }
    if (idError) return failStatement(*this, idError);
    return setIntResult(*this, st, static_cast<std::int32_t>(answer));
}

}  // namespace kestrun
