// DRAWIMAGE: a bitmap, icon, metafile or picture the program holds, drawn into a window.
#include <windows.h>

#include "bitmap_printer.h"
#include "draw_support.h"
#include "image_store.h"
#include "results.h"
#include "window_args.h"

namespace kestrun {
namespace {

// What the statement draws, its arguments fetched.
struct ImagePlacement {
    std::uint32_t number = 0;
    ImageKind kind = ImageKind::Bitmap;
    int x = 0, y = 0, width = 0, height = 0;
    bool sized = false;  // width and height were given
    DWORD rasterOperation = SRCCOPY;
};

// The arguments after the window, in order: handle, type, x, y, then what the type takes
// (bitmap: width, height and an optional raster operation; metafile: width and height; picture:
// nothing, or width and height). False with errorCode set: a fetch's error, 7 for a type that is
// not drawn, 1 for a count the type does not take.
bool fetchPlacement(Kestrun& k, Statement* st, ImagePlacement& placement) {
    std::int32_t number, type;
    if (!fetchInt(k, st, 1, number) || !fetchInt(k, st, 2, type) || !fetchInt(k, st, 3, placement.x) ||
        !fetchInt(k, st, 4, placement.y))
        return false;
    placement.number = static_cast<std::uint32_t>(number);
    const int count = st->argCount;
    bool countFits = false;
    switch (type) {
        case static_cast<std::int32_t>(ImageKind::Bitmap): countFits = count == 7 || count == 8; break;
        case static_cast<std::int32_t>(ImageKind::Icon): countFits = true; break;
        case static_cast<std::int32_t>(ImageKind::Metafile): countFits = count == 7; break;
        case static_cast<std::int32_t>(ImageKind::Picture): countFits = count == 5 || count == 7; break;
        default: k.errorCode = 7; return false;  // cursors are not drawn
    }
    if (!countFits) {
        k.errorCode = 1;
        return false;
    }
    placement.kind = static_cast<ImageKind>(type);
    if (placement.kind != ImageKind::Icon && count >= 7) {
        if (!fetchInt(k, st, 5, placement.width) || !fetchInt(k, st, 6, placement.height)) return false;
        placement.sized = true;
    }
    if (placement.kind == ImageKind::Bitmap && count == 8) {
        std::int32_t operation;
        if (!fetchInt(k, st, 7, operation)) return false;
        placement.rasterOperation = static_cast<DWORD>(operation);
    }
    return true;
}

// Copies width x height pixels of bitmap from its origin to (x, y) of dc.
void drawBitmap(HDC dc, HBITMAP bitmap, const ImagePlacement& at) {
    win32::MemoryDC source(dc);
    if (!source.get()) return;
    win32::Selection selected(source.get(), bitmap);
    if (::GetCurrentObject(source.get(), OBJ_BITMAP) != bitmap) return;  // selected in another context
    ::BitBlt(dc, at.x, at.y, at.width, at.height, source.get(), 0, 0, at.rasterOperation);
}

// Puts bitmap on the page of printer context dc, stretched onto (x, y, x + width, y + height).
void printBitmap(HDC dc, HBITMAP bitmap, const ImagePlacement& at) {
    GBitmapPrinter printer;
    printer.setBitmap(bitmap, nullptr);
    printer.setDestRect(RECT{at.x, at.y, at.x + at.width, at.y + at.height});
    printer.print(dc);
}

// Draws the image into dc; printing, a bitmap goes through the bitmap printer.
void drawImage(HDC dc, bool printing, const ImageStore& store, const ImagePlacement& at) {
    switch (at.kind) {
        case ImageKind::Bitmap:
            if (HBITMAP bitmap = store.bitmap(at.number)) {
                if (printing)
                    printBitmap(dc, bitmap, at);
                else
                    drawBitmap(dc, bitmap, at);
            }
            break;
        case ImageKind::Icon:
            if (HICON icon = store.icon(at.number)) ::DrawIconEx(dc, at.x, at.y, icon, 0, 0, 0, nullptr, DI_NORMAL);
            break;
        case ImageKind::Metafile:
            if (HENHMETAFILE metafile = store.metafile(at.number)) {
                const RECT area{at.x, at.y, at.x + at.width, at.y + at.height};
                ::PlayEnhMetaFile(dc, metafile, &area);
            }
            break;
        case ImageKind::Picture:
            if (CPicture* picture = store.picture(at.number)) {
                if (at.sized)
                    picture->render(dc, at.x, at.y, at.width, at.height);
                else
                    picture->renderNatural(dc, at.x, at.y);
            }
            break;
        case ImageKind::Cursor: break;
    }
}

}  // namespace

// DRAWIMAGE window, handle, type, x, y [, width, height [, raster operation]]: draws the image at
// (x, y): a bitmap's width x height pixels with the raster operation (default SRCCOPY; while the
// window is printed, the bitmap stretched onto width x height of the page), an icon at
// its own size, a metafile stretched to width x height, a picture at its recorded size or
// stretched to width x height. A number that is no image of that type the program holds (0, one
// freed, any other) draws nothing.
Statement* Kestrun::CmdDrawImage(Statement* st) {
    if (st->argCount < 5 || st->argCount > 8) return failStatement(*this, 56);
    CKestrunWnd* window = fetchProgramWindow(*this, st, 0);
    if (!window) return nullptr;
    ImagePlacement placement;
    if (!fetchPlacement(*this, st, placement) || !stillHeld(*this, window)) return nullptr;
    ImageStore* store = imageStoreOf(*this);
    if (!store) return failStatement(*this, 2);
    DrawScope scope(window, true);
    if (scope.dc()) drawImage(scope.dc(), window->printDC != nullptr, *store, placement);
    return st;
}

}  // namespace kestrun
