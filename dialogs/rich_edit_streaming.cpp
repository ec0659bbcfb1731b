// Saving a rich-edit box's contents into a STRING or FILE variable and loading them from one, as
// plain text or rich text. A STRING takes no more than its storage holds; a FILE is read from and
// written at its current position, byte for byte (line ends are the control's own, whatever mode
// the file was opened in).
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <richedit.h>

#include <cstdio>
#include <cstring>

#include "records.h"
#include "results.h"
#include "rich_edit_parts.h"
#include "text_control_support.h"

namespace kestrun {

namespace {

// What the stream callbacks work on: the variable's storage and how far the transfer has come.
struct StreamVariable {
    Kestrun* k;
    std::uint8_t type;            // TypeString or TypeFile
    std::uint8_t* text = nullptr; // STRING: the addressed string
    std::size_t room = 0;         // STRING: bytes at text, terminator included
    std::size_t done = 0;         // STRING: characters read (loading) or written (saving)
    std::uint8_t* slot = nullptr; // FILE: the stream's slot
};

// Returned by a callback to end the transfer: the variable cannot take or give the bytes (no
// open file, a file error, or a STRING that is full).
constexpr DWORD kTransferFailed = 1;

// The variable's stream, looked up at every chunk: the program may have closed it meanwhile.
std::FILE* fileOf(const StreamVariable& v) { return v.k->openStreamAt(v.slot); }

DWORD CALLBACK loadChunk(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* given) {
    auto& v = *reinterpret_cast<StreamVariable*>(cookie);
    *given = 0;
    if (wanted <= 0) return 0;
    if (v.type == TypeString) {
        const std::size_t length = boundedLength(v.text, v.text + v.room);
        const std::size_t left = length > v.done ? length - v.done : 0;
        const std::size_t n = left < static_cast<std::size_t>(wanted) ? left : static_cast<std::size_t>(wanted);
        std::memcpy(buffer, v.text + v.done, n);
        v.done += n;
        *given = static_cast<LONG>(n);
        return 0;
    }
    std::FILE* file = fileOf(v);
    if (!file) return kTransferFailed;
    v.k->prepareStream(file, false);
    const std::size_t n = std::fread(buffer, 1, static_cast<std::size_t>(wanted), file);
    *given = static_cast<LONG>(n);
    return n == 0 && std::ferror(file) ? kTransferFailed : 0;
}

DWORD CALLBACK saveChunk(DWORD_PTR cookie, LPBYTE buffer, LONG length, LONG* taken) {
    auto& v = *reinterpret_cast<StreamVariable*>(cookie);
    *taken = 0;
    if (length <= 0) return 0;
    const std::size_t wanted = static_cast<std::size_t>(length);
    if (v.type == TypeString) {
        const std::size_t free = v.room > v.done + 1 ? v.room - v.done - 1 : 0;
        const std::size_t n = wanted < free ? wanted : free;
        std::memcpy(v.text + v.done, buffer, n);
        v.done += n;
        if (v.room > 0) v.text[v.done] = '\0';
        *taken = static_cast<LONG>(n);
        return n == wanted ? 0 : kTransferFailed;
    }
    std::FILE* file = fileOf(v);
    if (!file) return kTransferFailed;
    v.k->prepareStream(file, true);
    const std::size_t n = std::fwrite(buffer, 1, wanted, file);
    *taken = static_cast<LONG>(n);
    return n == wanted ? 0 : kTransferFailed;
}

// Puts a FILE variable's stream into binary mode for the transfer and back into its own mode
// after it. The stream is brought to its logical position first, so nothing buffered in one mode
// is read or written in the other. The stream is looked up again at the end: the program may
// have closed it meanwhile.
class BinaryTransfer {
public:
    explicit BinaryTransfer(const StreamVariable& v) : v_(v) {
        std::FILE* file = v_.type == TypeFile ? fileOf(v_) : nullptr;
        if (!file) return;
        std::fseek(file, 0, SEEK_CUR);
        previousMode_ = ::_setmode(::_fileno(file), _O_BINARY);
    }
    ~BinaryTransfer() {
        std::FILE* file = previousMode_ == -1 ? nullptr : fileOf(v_);
        if (!file) return;
        // A load that met the end of the file leaves it there, the end seen (nothing is
        // buffered then); anything else is brought to its logical position.
        if (!std::feof(file)) std::fseek(file, 0, SEEK_CUR);
        ::_setmode(::_fileno(file), previousMode_);
    }
    BinaryTransfer(const BinaryTransfer&) = delete;
    BinaryTransfer& operator=(const BinaryTransfer&) = delete;

private:
    const StreamVariable& v_;
    int previousMode_ = -1;
};

}  // namespace

Statement* streamThroughVariable(Kestrun& k, Statement* st, HWND control, bool saving) {
    if (st->argCount <= 3) return failStatement(k, 56);
    ArgValue target;
    if (!k.getArg(target, st, 3, WantAny)) return nullptr;
    // The addressed element and its room, read now: later lookups may address another one.
    StreamVariable v{&k, target.valueType};
    const bool isVariable = st->argKinds[3] == ArgVariable && target.variable && target.address;
    if (isVariable && target.valueType == TypeString) {
        v.text = target.address;
        const std::int32_t capacity = target.variable->capacity > 0 ? target.variable->capacity : 0;
        v.room = static_cast<std::size_t>(capacity);
        if (const std::uint8_t* end = storageEnd(target.variable)) {
            const std::size_t left = end > v.text ? static_cast<std::size_t>(end - v.text) : 0;
            if (v.room > left) v.room = left;
        }
    }
    v.slot = target.address;
    std::int32_t format = 0;
    if (!subInt(k, st, 4, format)) return nullptr;
    if (!isVariable || (target.valueType != TypeString && target.valueType != TypeFile)) return failStatement(k, 14);
    if (!controlStillThere(k, control)) return nullptr;

    if (saving && v.type == TypeString && v.room > 0) v.text[0] = '\0';
    EDITSTREAM stream{};
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(&v);
    stream.pfnCallback = saving ? saveChunk : loadChunk;
    const WPARAM kind = format == 0 ? SF_TEXT : SF_RTF;
    {
        BinaryTransfer binary(v);
        ControlInUse use(control);
        use.send(saving ? EM_STREAMOUT : EM_STREAMIN, kind, reinterpret_cast<LPARAM>(&stream));
    }
    return setIntResult(k, st, static_cast<std::int32_t>(stream.dwError));
}

}  // namespace kestrun
