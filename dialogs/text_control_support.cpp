/*
 * Serves the edit and rich-edit sub-commands: arguments are fetched first, then the control is
 * checked to still exist, then messages go through a ControlInUse that keeps the parent window
 * object in use meanwhile. runMessageSubCommand drives table-described sub-commands of one
 * message, fetching both parameters in argument order. readLineText, storeSelection and
 * replaceSelection each handle a message that needs a buffer, output variables or text. Failures
 * return null with errorCode set.
 */
#include "text_control_support.h"

#include <richedit.h>

#include <cstring>

#include "results.h"
#include "window_args.h"

namespace kestrun {

ControlInUse::ControlInUse(HWND control) : control_(control) {
    // A guard is taken only when the parent handle maps to a window object; otherwise nothing is
    // held and sends still check the control.
    if (win32::WindowObject* owner = win32::WindowObject::fromHandle(::GetParent(control))) ownerGuard_.emplace(owner);
}

LRESULT ControlInUse::send(UINT message, WPARAM wParam, LPARAM lParam) const {
    // Checked at each send because an earlier message's notification may have closed the control.
    if (!alive()) return 0;
    return ::SendMessageA(control_, message, wParam, lParam);
}

bool controlStillThere(Kestrun& k, HWND control) {
    if (::IsWindow(control)) return true;
    k.errorCode = 30;
    return false;
}

bool subExactInt(Kestrun& k, Statement* st, int i, std::int32_t& value) {
    // An argument past the statement's count fails with 56 before any fetch; the type check is
    // left to getArg with TypeInt.
    if (i >= st->argCount) {
        k.errorCode = 56;
        return false;
    }
    ArgValue a;
    if (!k.getArg(a, st, i, TypeInt)) return false;
    value = a.intValue;
    return true;
}

const MessageSubCommand* findMessageSubCommand(const MessageSubCommand* table, std::size_t count, std::int32_t sub) {
    for (std::size_t i = 0; i < count; ++i)
        if (table[i].sub == sub) return &table[i];
    return nullptr;
}

namespace {

// Fetches the arguments one parameter needs and gives the parameter's value. False with
// errorCode set.
bool fetchParam(Kestrun& k, Statement* st, const ParamSource& source, std::uint32_t& value) {
    std::int32_t first = 0, second = 0;
    switch (source.from) {
        // Constant uses arg itself as the value and reads no argument.
        case ParamFrom::Constant: value = static_cast<std::uint32_t>(source.arg); return true;
        case ParamFrom::Number:
            if (!subInt(k, st, source.arg, first)) return false;
            value = static_cast<std::uint32_t>(first);
            return true;
        case ParamFrom::Integer:
            if (!subExactInt(k, st, source.arg, first)) return false;
            value = static_cast<std::uint32_t>(first);
            return true;
        case ParamFrom::LowWords:
            if (!subInt(k, st, source.arg, first) || !subInt(k, st, source.arg + 1, second)) return false;
            // Example: first 5 and second 2 give 0x00020005; bits of second above 16 are shifted
            // out.
            value = (static_cast<std::uint32_t>(first) & 0xFFFFu) | (static_cast<std::uint32_t>(second) << 16);
            return true;
    }
    return true;
}

// The argument number a parameter's fetch starts at, so that arguments are fetched in order.
int firstArgOf(const ParamSource& source) {
    // Constants count as argument 0, so they never put a fetched argument out of order.
    return source.from == ParamFrom::Constant ? 0 : source.arg;
}

}  // namespace

Statement* runMessageSubCommand(Kestrun& k, Statement* st, HWND control, const MessageSubCommand& entry) {
    std::uint32_t wParam = 0, lParam = 0;
    // Fetching may run program code, so arguments are fetched in written order: the lParam one
    // first when its argument number is lower.
    if (firstArgOf(entry.lParam) < firstArgOf(entry.wParam)) {
        if (!fetchParam(k, st, entry.lParam, lParam) || !fetchParam(k, st, entry.wParam, wParam)) return nullptr;
    } else {
        if (!fetchParam(k, st, entry.wParam, wParam) || !fetchParam(k, st, entry.lParam, lParam)) return nullptr;
    }
    // Checked after the fetches because they could have closed the control.
    if (!controlStillThere(k, control)) return nullptr;
    ControlInUse use(control);
    const LRESULT result = use.send(entry.message, wParam, static_cast<LPARAM>(lParam));
    // The LRESULT is cut to 32 bits for the INT result.
    if (entry.intResult) return setIntResult(k, st, static_cast<std::int32_t>(result));
    return st;
}

Statement* readLineText(Kestrun& k, Statement* st, HWND control) {
    std::int32_t line = 0;
    if (!subInt(k, st, 3, line)) return nullptr;
    if (!controlStillThere(k, control)) return nullptr;
    Variable* r = k.resultString;
    // The result string must exist with a first dimension of at least 0x8000, else the statement
    // fails with 2.
    if (!r || !r->base || r->dims[0] < 0x8000) return failStatement(k, 2);
    // The request's first word holds the room: 32766 characters, the terminator added after.
    char* buffer = reinterpret_cast<char*>(r->base);
    const WORD room = 0x7FFE;
    std::memcpy(buffer, &room, sizeof room);
    ControlInUse use(control);
    LRESULT copied = use.send(EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(buffer));
    // A negative count, one beyond the room, or a control closed during the message gives the
    // empty text.
    if (copied < 0 || copied > room || !use.alive()) copied = 0;
    return setStringResult(k, st, buffer, static_cast<std::size_t>(copied));
}

namespace {

// Argument i as an INT output: its storage, or null when it is not a variable (nothing is
// stored then). False with errorCode set when the fetch fails or the variable is of another type.
bool fetchIntOutput(Kestrun& k, Statement* st, int i, std::uint8_t*& storage) {
    // Cleared first so a non-variable argument leaves null, which storeSelection takes as do
    // nothing.
    storage = nullptr;
    if (i >= st->argCount) {
        k.errorCode = 56;
        return false;
    }
    ArgValue a;
    if (!k.getArg(a, st, i, WantAny)) return false;
    // A value that is not a variable succeeds without storage.
    if (st->argKinds[i] != ArgVariable || !a.variable || !a.address) return true;
    if (a.valueType != TypeInt && a.valueType != TypeUInt) {
        k.errorCode = 14;
        return false;
    }
    storage = a.address;
    return true;
}

}  // namespace

Statement* storeSelection(Kestrun& k, Statement* st, HWND control, bool extended) {
    std::uint8_t* startOut = nullptr;
    std::uint8_t* endOut = nullptr;
    if (!fetchIntOutput(k, st, 3, startOut) || !fetchIntOutput(k, st, 4, endOut)) return nullptr;
    // Both outputs must be variables; otherwise no message is sent.
    if (!startOut || !endOut) return st;
    if (!controlStillThere(k, control)) return nullptr;
    ControlInUse use(control);
    std::int32_t start = 0, end = 0;
    if (extended) {
        // Zeroed so a send skipped for a closed control stores 0 and 0.
        CHARRANGE range{0, 0};
        use.send(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
        start = range.cpMin;
        end = range.cpMax;
    } else {
        DWORD from = 0, to = 0;
        use.send(EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
        start = static_cast<std::int32_t>(from);
        end = static_cast<std::int32_t>(to);
    }
    // Exactly four bytes into each variable, which fetchIntOutput allowed only for INT or UINT.
    std::memcpy(startOut, &start, sizeof start);
    std::memcpy(endOut, &end, sizeof end);
    return st;
}

Statement* replaceSelection(Kestrun& k, Statement* st, HWND control) {
    std::string text;
    if (!subText(k, st, 3, text)) return nullptr;
    if (!controlStillThere(k, control)) return nullptr;
    ControlInUse use(control);
    // TRUE as wParam makes the replacement undoable.
    use.send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
    return st;
}

}  // namespace kestrun
