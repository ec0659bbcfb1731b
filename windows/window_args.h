// What the window statements share: fetching a window or dialog argument as the program's live
// object, finding a control of it by the program's id, and writing INT output variables.
#pragma once
#include <windows.h>

#include <cstdint>
#include <cstdlib>

#include "kestrun.h"
#include "results.h"
#include "kestrun_wnd.h"
#include "window_object.h"

namespace kestrun {

// Argument i as a window or dialog (wanted TypeWindow or WantWindowOrDialog). Null with errorCode
// set: the fetch's error, or 25 when the value is 0 or is no window or dialog the program holds
// (a stray number is never taken for an object).
win32::WindowObject* fetchWindowObject(Kestrun& k, Statement* st, int i, int wanted);

// object, a window or dialog fetched from an earlier argument, when it is still one the program
// holds: fetching later arguments may run program code that closed it (and deleted the object).
// Until it passes, the object is only compared, never read. Null with errorCode 25 otherwise.
template <typename Object>
Object* stillHeld(Kestrun& k, Object* object) {
    if (object && k.isLiveObject(static_cast<win32::WindowObject*>(object))) return object;
    k.errorCode = 25;
    return nullptr;
}

// Argument i as a program window (wanted TypeWindow); null with errorCode set as above.
CKestrunWnd* fetchProgramWindow(Kestrun& k, Statement* st, int i);

// The platform window the statement acts on: object's own, or with a control id in argument
// idArg (when the statement has it) the child with that program id. Null with errorCode set
// (the fetch's error, 25 when arguments fetched meanwhile closed object, or 30 when there is no
// such child).
HWND targetWindow(Kestrun& k, Statement* st, win32::WindowObject* object, int idArg);

// Argument i as an INT variable receiving value. An argument that cannot be fetched is skipped
// (its error cleared); one that is not a variable fails with 14. False with errorCode set.
bool storeIntOutput(Kestrun& k, Statement* st, int i, std::int32_t value);

// Looks up argument i as a variable name (a WINDOW or DIALOG variable, a label); null with
// errorCode set (the lookup's, or 10).
Variable* variableNamed(Kestrun& k, Statement* st, int i);

// The object word a WINDOW or DIALOG variable (or element) holds at its addressed slot; 0 when
// it has no storage.
std::uint32_t objectSlotValue(const Variable* v);
// Writes object (or 0) into a WINDOW or DIALOG slot; a null slot is left alone.
void setObjectSlot(std::uint8_t* slot, const void* object);

// A zero-terminated copy of a fetched text, for platform calls: a variable's storage need not
// hold a terminator within reach. get() is null when memory ran out.
class TerminatedText {
public:
    explicit TerminatedText(const TextView& view);
    ~TerminatedText() { std::free(copy_); }
    TerminatedText(const TerminatedText&) = delete;
    TerminatedText& operator=(const TerminatedText&) = delete;
    const char* get() const { return copy_; }

private:
    char* copy_;
};

// An integer argument (WantAnyNumber) as its 32-bit view; false with errorCode set.
bool fetchInt(Kestrun& k, Statement* st, int i, std::int32_t& value);

}  // namespace kestrun
