// What the edit and rich-edit sub-commands share: holding the control's owner while messages
// run program code, the sub-commands that are one message with numeric arguments, and the line,
// selection and replacement sub-commands both classes have.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>

#include "control_command.h"
#include "window_object.h"

namespace kestrun {

// A control a sub-command works on. The window or dialog that holds it is kept from deletion
// while the sub-command sends messages: their notifications run the program's handler, which may
// close that window. Every send first checks that the control is still a window.
class ControlInUse {
public:
    explicit ControlInUse(HWND control);
    ControlInUse(const ControlInUse&) = delete;
    ControlInUse& operator=(const ControlInUse&) = delete;

    HWND handle() const { return control_; }
    bool alive() const { return ::IsWindow(control_) != FALSE; }
    // The message's result, or 0 without sending when the control is gone.
    LRESULT send(UINT message, WPARAM wParam, LPARAM lParam) const;

private:
    HWND control_;
    std::optional<win32::WindowObject::UseGuard> ownerGuard_;
};

// True when control is still a window after fetching arguments (which may run program code that
// closed it); false with errorCode 30 otherwise.
bool controlStillThere(Kestrun& k, HWND control);

// Argument i of a sub-command as an INT or UINT value (wanted type INT: other numbers fail with
// 20). A missing argument is error 56. False with errorCode set.
bool subExactInt(Kestrun& k, Statement* st, int i, std::int32_t& value);

// Where a message parameter of a one-message sub-command comes from.
enum class ParamFrom : std::uint8_t {
    Constant, // the number `arg` itself
    Number,   // argument `arg`, any number (32-bit)
    Integer,  // argument `arg`, an INT or UINT
    LowWords, // low 16 bits of arguments `arg` and `arg` + 1, packed low word first
};

struct ParamSource {
    ParamFrom from;
    int arg;
};

// A sub-command that is one message: the parameters taken from the arguments (fetched in the
// order of their argument numbers), and whether the message's result is the statement's INT
// result.
struct MessageSubCommand {
    std::int32_t sub;
    UINT message;
    ParamSource wParam;
    ParamSource lParam;
    bool intResult;
};

// The entry of table (count entries) for sub, or null.
const MessageSubCommand* findMessageSubCommand(const MessageSubCommand* table, std::size_t count, std::int32_t sub);

// Runs a one-message sub-command on control. Returns st, or null with errorCode set.
Statement* runMessageSubCommand(Kestrun& k, Statement* st, HWND control, const MessageSubCommand& entry);

// The text of line a3 (a number) as the STRING result: at most 32766 characters, the empty text
// for an empty line or one the control does not have.
Statement* readLineText(Kestrun& k, Statement* st, HWND control);

// The selection's start and end into the INT variables a3 and a4, read with EM_EXGETSEL when
// extended, else EM_GETSEL. Nothing happens unless both are variables; a variable of a type other
// than INT or UINT fails with 14 (four bytes do not fit every variable).
Statement* storeSelection(Kestrun& k, Statement* st, HWND control, bool extended);

// Replaces the selection with the text a3, undoably.
Statement* replaceSelection(Kestrun& k, Statement* st, HWND control);

}  // namespace kestrun
