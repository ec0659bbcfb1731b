// FREEIMAGE and GETBITMAPSIZE.
#include <windows.h>

#include "image_store.h"
#include "results.h"
#include "window_args.h"

namespace kestrun {

// FREEIMAGE handle, type: frees an image the program holds with the type it was loaded as. A
// handle of 0, a negative type, or a number that is no image of that type (one freed already, one
// of another type, any other number) does nothing. A type above 4: 7.
Statement* Kestrun::CmdFreeImage(Statement* st) {
    if (st->argCount != 2) return failStatement(*this, 56);
    std::int32_t number, type;
    if (!fetchInt(*this, st, 0, number) || !fetchInt(*this, st, 1, type)) return nullptr;
    if (type > kLastImageKind) return failStatement(*this, 7);
    if (number == 0 || type < 0 || !images) return st;
    static_cast<ImageStore*>(images.get())->free(static_cast<std::uint32_t>(number), static_cast<ImageKind>(type));
    return st;
}

// GETBITMAPSIZE bitmap, width, height: the bitmap's width and height in pixels into the INT
// variables. Handle 0: 61; a number that is no bitmap (a picture, an icon, anything else): 60.
Statement* Kestrun::CmdGetBitmapSize(Statement* st) {
    if (st->argCount != 3) return failStatement(*this, 56);
    std::int32_t number;
    if (!fetchInt(*this, st, 0, number)) return nullptr;
    if (number == 0) return failStatement(*this, 61);
    const std::uint32_t word = static_cast<std::uint32_t>(number);
    if (images) {
        const auto* store = static_cast<const ImageStore*>(images.get());
        for (ImageKind other : {ImageKind::Icon, ImageKind::Cursor, ImageKind::Metafile, ImageKind::Picture})
            if (store->holds(word, other)) return failStatement(*this, 60);
    }
    // A bitmap the program did not load (one a library made) is measured too: reading a
    // description is safe for any number, since the system looks the handle up first.
    HGDIOBJ handle = reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(word));
    BITMAP description{};
    if (::GetObjectType(handle) != OBJ_BITMAP || ::GetObjectA(handle, sizeof description, &description) != sizeof description)
        return failStatement(*this, 60);
    if (!storeIntOutput(*this, st, 1, description.bmWidth) || !storeIntOutput(*this, st, 2, description.bmHeight))
        return nullptr;
    return st;
}

}  // namespace kestrun
