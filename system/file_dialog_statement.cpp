// The file dialog statement: the system's dialog for choosing a file to open or to save.
#include <windows.h>
#include <commdlg.h>

#include <string>
#include <vector>

#include "owner_window.h"
#include "results.h"
#include "text_util.h"
#include "ui_services.h"
#include "window_args.h"

namespace kestrun {

namespace {

constexpr std::size_t kPathBufferLength = MAX_PATH;
constexpr std::size_t kMultiPathBufferLength = 10000;
constexpr std::int32_t kFileDialogCancelled = 999;
// Flag bits that make the system read a hook procedure or a template the statement never gives:
// passed on, they would have it call or read through pointers that are not there.
constexpr DWORD kUnsuppliedPointerFlags = OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE;

// The arguments of one file dialog, fetched in their order.
struct FileDialogRequest {
    win32::WindowObject* owner = nullptr;
    bool openDialog = false;
    std::string title;
    std::string filter;          // the program's text: descriptions and patterns between bars
    std::string defaultExtension;
    std::string initialDirectory;
    DWORD flags = 0;
};

// Argument i as a STRING copied into out; false with errorCode set.
bool fetchText(Kestrun& k, Statement* st, int i, std::string& out) {
    ArgValue value;
    if (!k.getArg(value, st, i, TypeString)) return false;
    const TextView view = textOf(k, value);
    out.assign(view.text, view.length);
    const std::size_t end = out.find('\0');
    if (end != std::string::npos) out.resize(end);
    return true;
}

// Fetches arguments 0 to 6 (those the statement has); false with errorCode set.
bool fetchRequest(Kestrun& k, Statement* st, FileDialogRequest& r) {
    if (!fetchText(k, st, 0, r.title)) return false;
    // An owner text that starts with the digit 0 means none and is not evaluated.
    if (st->argCount > 1 && *skipBlanks(st->args[1]) != '0' && !fetchOwnerObject(k, st, 1, r.owner)) return false;
    std::int32_t open = 0, flags = 0;
    if (st->argCount > 2 && !fetchInt(k, st, 2, open)) return false;
    if (st->argCount > 3 && !fetchText(k, st, 3, r.filter)) return false;
    if (st->argCount > 4 && !fetchText(k, st, 4, r.defaultExtension)) return false;
    if (st->argCount > 5 && !fetchInt(k, st, 5, flags)) return false;
    if (st->argCount > 6 && !fetchText(k, st, 6, r.initialDirectory)) return false;
    r.openDialog = open != 0;
    r.flags = (static_cast<DWORD>(flags) | OFN_HIDEREADONLY | OFN_EXPLORER) & ~kUnsuppliedPointerFlags;
    if (!r.openDialog) r.flags |= OFN_OVERWRITEPROMPT;
    return true;
}

// The filter in the system's form: each bar of the program's text becomes a terminator, and the
// list ends with two more (a text without its closing bars still ends the list).
std::vector<char> systemFilter(const std::string& filter) {
    std::vector<char> out(filter.begin(), filter.end());
    for (char& c : out)
        if (c == '|') c = '\0';
    out.push_back('\0');
    out.push_back('\0');
    return out;
}

// The chosen paths of a multiple selection, each followed by a bar. The system gives either one
// full path, or the directory followed by the bare names, each ending with a terminator and the
// list with an empty one.
std::string joinedSelection(const std::vector<char>& buffer) {
    const char* first = buffer.data();
    const std::string directory(first);
    const char* name = first + directory.size() + 1;
    if (*name == '\0') return directory + '|';
    const bool rooted = !directory.empty() && directory.back() == '\\';
    std::string out;
    const char* end = buffer.data() + buffer.size();
    while (name < end && *name) {
        const std::string bare(name);
        out += directory;
        if (!rooted) out += '\\';
        out += bare;
        out += '|';
        name += bare.size() + 1;
    }
    return out;
}

}  // namespace

// FILEDIALOG(title [, owner [, open [, filter [, extension [, flags [, directory]]]]]]): shows the
// system's open dialog (open 1) or save dialog (open 0, the default) over the owner (a window or
// dialog of the program; an argument that starts with the digit 0 means none), titled title, with
// the filter ("Text files|*.txt|All files|*.*||"), the extension added to a name typed without
// one, the flags as the system takes them (the read-only box always hidden; a save dialog asks
// before overwriting) and the directory it starts in. STRING result the chosen path, and with
// multiple selection (flag 0x200) every chosen path each followed by a bar; the file status 0.
// Cancelled: the empty text and the file status 999. A dialog the system cannot show: error 29.
Statement* Kestrun::CmdFileDialog(Statement* st) {
    if (st->argCount < 1) return failStatement(*this, 1);
    FileDialogRequest request;
    if (!fetchRequest(*this, st, request)) return nullptr;

    const bool multiple = (request.flags & OFN_ALLOWMULTISELECT) != 0;
    std::vector<char> chosen(multiple ? kMultiPathBufferLength : kPathBufferLength, '\0');
    const std::vector<char> filter = systemFilter(request.filter);

    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.lpstrFilter = request.filter.empty() ? nullptr : filter.data();
    dialog.lpstrFile = chosen.data();
    dialog.nMaxFile = static_cast<DWORD>(chosen.size() - 1);
    dialog.lpstrTitle = request.title.empty() ? nullptr : request.title.c_str();
    dialog.lpstrInitialDir = request.initialDirectory.empty() ? nullptr : request.initialDirectory.c_str();
    dialog.lpstrDefExt = request.defaultExtension.empty() ? nullptr : request.defaultExtension.c_str();
    dialog.Flags = request.flags;
    BOOL accepted;
    DWORD failure;
    {
        OwnerInUse shownOver(*this, request.owner);
        dialog.hwndOwner = shownOver.handle();
        win32::UiServices::ensureStarted();
        accepted = request.openDialog ? ::GetOpenFileNameA(&dialog) : ::GetSaveFileNameA(&dialog);
        failure = accepted ? 0 : ::CommDlgExtendedError();
    }
    if (errorCode) return nullptr;
    if (failure) return failStatement(*this, 29);

    std::string result;
    if (accepted) result = multiple ? joinedSelection(chosen) : std::string(chosen.data());
    constants[kFileStatusConstant] = static_cast<std::uint32_t>(accepted ? 0 : kFileDialogCancelled);
    return setStringResult(*this, st, result.data(), result.size());
}

}  // namespace kestrun
