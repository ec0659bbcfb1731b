// TOOLBARCREATE: a toolbar of program buttons in a window or a dialog on screen.
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "color_control.h"
#include "control_args.h"
#include "gdi_handles.h"
#include "kestrun_dlg.h"
#include "kestrun_wnd.h"
#include "results.h"
#include "window_args.h"

namespace kestrun {

namespace {

constexpr std::uint32_t kBitmapIsHandle = 0x10000;
constexpr DWORD kChildVisible = 0x50000000;  // WS_CHILD | WS_VISIBLE
constexpr DWORD kDefaultToolbarStyle = kChildVisible | CCS_TOP;
constexpr UINT kLoadDib3D = LR_CREATEDIBSECTION | LR_LOADMAP3DCOLORS;

bool isNumberType(std::uint8_t type) {
    switch (type) {
        case TypeInt:
        case TypeFloat:
        case TypeDouble:
        case TypeInt64:
        case TypeUInt64:
        case TypeUInt: return true;
        default: return false;
    }
}

// The elements of an INT array variable from its first one, with every non-zero id made a
// platform id (0 stays a separator). False when v is no INT array.
bool buttonIdsOf(const Variable* v, std::vector<std::int32_t>& ids) {
    if (!v || v->type != TypeInt || !v->isArray || !v->base) return false;
    ids.resize(v->count);
    for (std::uint32_t i = 0; i < v->count; ++i) {
        std::int32_t id;
        std::memcpy(&id, v->base + 4 * static_cast<std::size_t>(i), sizeof id);
        ids[i] = id == 0 ? 0 : platformControlId(id);
    }
    return true;
}

}  // namespace

// TOOLBARCREATE window-or-dialog, bitmap, id, button ids [, style]: INT 1 when a toolbar was made
// and given to the window or dialog, else 0 (also when an error stops the statement).
// 1. The parent (a variable without object makes no toolbar), the bitmap (a resource name, or
//    a number: a resource id, or with style bit 0x10000 a bitmap handle of the program's) and the
//    id. With a fifth argument it is the style (made child and visible; bit 0x10000 removed);
//    otherwise, or when it cannot be fetched, a visible child docked at the top.
// 2. The toolbar is made at once in the parent's window (a dialog not on screen has none).
// 3. The button ids come from an INT array variable (56 otherwise): 0 is a separator.
// 4. Buttons of 24 x 23, images of 16 x 15 from the bitmap, one per array element (56 for a
//    bitmap argument of another type). A bitmap the statement loaded is its own: the toolbar
//    keeps a copy of its images.
// 5. Only a toolbar made without any error is kept by the parent; otherwise it goes again.
Statement* Kestrun::CmdToolbarCreate(Statement* st) {
    if (st->argCount < 4) return failStatement(*this, 56);
    ArgValue parentValue;
    if (!getArg(parentValue, st, 0, WantWindowOrDialog)) return nullptr;
    win32::WindowObject* parent = nullptr;
    if (void* held = reinterpret_cast<void*>(parentValue.object); held && isLiveObject(held))
        parent = static_cast<win32::WindowObject*>(held);
    ArgValue bitmapValue;
    if (!getArg(bitmapValue, st, 1, WantAny)) return nullptr;
    std::string bitmapName;
    if (bitmapValue.valueType == TypeString) {
        const TextView view = textOf(*this, bitmapValue);
        bitmapName.assign(view.text, view.length);
    }
    std::int32_t id;
    if (!fetchInt(*this, st, 2, id)) return nullptr;
    DWORD style = kDefaultToolbarStyle;
    bool bitmapIsHandle = false;
    std::int32_t givenStyle = 0;
    if (st->argCount == 5 && fetchInt(*this, st, 4, givenStyle)) {
        std::uint32_t bits = static_cast<std::uint32_t>(givenStyle);
        if (bits & kBitmapIsHandle) {
            bitmapIsHandle = true;
            bits &= 0xFFFF;
        }
        style = bits | kChildVisible;
    } else {
        errorCode = 0;
    }

    if (parent && !isLiveObject(parent)) parent = nullptr;  // closed by a style expression
    std::unique_ptr<CColorToolbar> toolbar(new (std::nothrow) CColorToolbar);
    if (toolbar && !(parent && toolbar->create(style, parent->hwnd(), platformControlId(id)))) toolbar.reset();
    std::int32_t result = toolbar ? 1 : 0;

    ArgValue idsValue;
    if (!getArg(idsValue, st, 3, TypeInt)) {
        setIntResult(*this, st, 0);
        return nullptr;
    }
    std::vector<std::int32_t> ids;
    if (!buttonIdsOf(idsValue.variable, ids)) {
        setIntResult(*this, st, 0);
        return failStatement(*this, 56);
    }
    if (parent && !isLiveObject(parent)) {
        parent = nullptr;
        toolbar.reset();
        result = 0;
    }
    if (toolbar) {
        HWND window = toolbar->hwnd();
        toolbar->addButtons(ids.data(), ids.size());
        ::SendMessageA(window, TB_SETBUTTONSIZE, 0, MAKELPARAM(24, 23));
        ::SendMessageA(window, TB_SETBITMAPSIZE, 0, MAKELPARAM(16, 15));
    }

    HBITMAP bitmap = nullptr;
    win32::OwnedBitmap loaded;
    if (bitmapValue.valueType == TypeString) {
        loaded.reset(static_cast<HBITMAP>(
            ::LoadImageA(::GetModuleHandleA(nullptr), bitmapName.c_str(), IMAGE_BITMAP, 0, 0, kLoadDib3D)));
        bitmap = loaded.get();
    } else if (isNumberType(bitmapValue.valueType)) {
        const std::uint32_t number = static_cast<std::uint32_t>(bitmapValue.intValue);
        if (bitmapIsHandle) {
            bitmap = reinterpret_cast<HBITMAP>(static_cast<std::uintptr_t>(number));
        } else {
            loaded.reset(static_cast<HBITMAP>(::LoadImageA(::GetModuleHandleA(nullptr),
                                                           MAKEINTRESOURCEA(number & 0xFFFF), IMAGE_BITMAP, 0, 0,
                                                           kLoadDib3D)));
            bitmap = loaded.get();
        }
    } else {
        setIntResult(*this, st, 0);
        return failStatement(*this, 56);
    }
    if (toolbar && bitmap) {
        TBADDBITMAP images{nullptr, reinterpret_cast<UINT_PTR>(bitmap)};
        ::SendMessageA(toolbar->hwnd(), TB_ADDBITMAP, ids.size(), reinterpret_cast<LPARAM>(&images));
    }

    if (result == 1 && parent && toolbar) {
        if (auto* dialog = dynamic_cast<CKestrunDlg*>(parent)) {
            dialog->addControlObject(std::move(toolbar));
        } else if (auto* window = dynamic_cast<CKestrunWnd*>(parent)) {
            win32::WindowObject::UseGuard inUse(window);
            window->addChild(std::move(toolbar));
        } else {
            result = 0;
        }
    }
    return setIntResult(*this, st, result);
}

}  // namespace kestrun
