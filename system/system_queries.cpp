// Questions to the system: the directory the program runs from and the state of a key.
#include <windows.h>

#include "results.h"
#include "window_args.h"

namespace kestrun {

namespace {
// The longest program directory the statement gives.
constexpr std::size_t kProgramDirectoryLength = 260;
}  // namespace

// PROGRAMDIR(): the directory of the running program with a trailing backslash, at most 260
// characters, as the STRING result. No arguments (56).
Statement* Kestrun::CmdProgramDirectory(Statement* st) {
    if (!checkArgCount(*this, st, 0, 0, 56)) return nullptr;
    const std::size_t length = programDirectory.size() < kProgramDirectoryLength ? programDirectory.size()
                                                                                  : kProgramDirectoryLength;
    return setStringResult(*this, st, programDirectory.c_str(), length);
}

// KEYSTATE(key): the system's state of the key with that virtual-key code, read now and not from
// the message queue, as a signed 16-bit INT result: negative while the key is down. Exactly one
// numeric argument (56).
Statement* Kestrun::CmdKeyState(Statement* st) {
    if (!checkArgCount(*this, st, 1, 1, 56)) return nullptr;
    std::int32_t key = 0;
    if (!fetchInt(*this, st, 0, key)) return nullptr;
    const SHORT state = ::GetAsyncKeyState(key);
    return setIntResult(*this, st, static_cast<std::int32_t>(state));
}

}  // namespace kestrun
