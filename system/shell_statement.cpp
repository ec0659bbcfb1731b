// Handing a file or program to the system shell.
#include <windows.h>
#include <shellapi.h>

#include "results.h"
#include "ui_services.h"
#include "window_args.h"

namespace kestrun {

namespace {
// The shell reports a failure with a value up to this one.
constexpr INT_PTR kShellFailureLimit = 32;
}  // namespace

// SHELLOPEN(file [, parameters]): asks the shell to open the file (a document with the program
// that the system associates with it, or a program with the parameters), shown normally, from the
// current directory. INT result 0 when the shell started it, 1 when it could not.
Statement* Kestrun::CmdShellOpen(Statement* st) {
    if (!checkArgCount(*this, st, 1, 2, 56)) return nullptr;
    ArgValue file{}, parameters{};  // parameters stays empty when it is not given
    if (!getArg(file, st, 0, TypeString) || (st->argCount > 1 && !getArg(parameters, st, 1, TypeString)))
        return nullptr;
    const TerminatedText fileCopy(textOf(*this, file));
    const TerminatedText parameterCopy(textOf(*this, parameters));
    if (!fileCopy.get() || !parameterCopy.get()) return failStatement(*this, 2);
    win32::UiServices::ensureStarted();
    const HINSTANCE started = ::ShellExecuteA(nullptr, "open", fileCopy.get(),
                                              st->argCount > 1 ? parameterCopy.get() : nullptr, nullptr, SW_SHOWNORMAL);
    if (errorCode) return nullptr;
    return setIntResult(*this, st, reinterpret_cast<INT_PTR>(started) <= kShellFailureLimit ? 1 : 0);
}

}  // namespace kestrun
