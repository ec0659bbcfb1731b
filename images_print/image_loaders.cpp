/*
 * Loads bitmaps, icons, cursors, enhanced metafiles and pictures into an ImageStore and gives the
 * store's number, or 0 when nothing loaded. File and resource loads first run the format checks on
 * the bytes the platform will read. A metafile is then built from those bytes, and the other kinds
 * go to LoadImageA, whose handle keepLoaded gives to the store as that kind. Pictures go to
 * CPicture's own loaders, and system icons and cursors are stored as shared handles.
 */
#include "image_loaders.h"

#include <memory>
#include <new>
#include <vector>

#include "image_file_bytes.h"
#include "image_format_checks.h"

namespace kestrun {
namespace {

constexpr char kPictureResourceType[] = "RTIMAGE";

// Icons and cursors map to their own platform types; every other kind, bitmaps included, asks for
// IMAGE_BITMAP.
UINT platformTypeOf(ImageKind kind) {
    switch (kind) {
        case ImageKind::Icon: return IMAGE_ICON;
        case ImageKind::Cursor: return IMAGE_CURSOR;
        default: return IMAGE_BITMAP;
    }
}

// Gives a bitmap, icon or cursor the platform's loader made to the store as that kind.
std::uint32_t keepLoaded(ImageStore& store, ImageKind kind, HANDLE image) {
    switch (kind) {
        case ImageKind::Bitmap: return store.add(win32::OwnedBitmap(static_cast<HBITMAP>(image)));
        case ImageKind::Icon: return store.add(win32::OwnedIcon(static_cast<HICON>(image)));
        case ImageKind::Cursor: return store.add(win32::OwnedCursor(static_cast<HCURSOR>(image)));
        default: return 0;
    }
}

// The bytes of a resource of the executable; false when it is missing or empty.
bool resourceBytes(HMODULE module, const char* name, const char* type, const std::uint8_t*& bytes, std::size_t& size) {
    HRSRC found = ::FindResourceA(module, name, type);
    if (!found) return false;
    HGLOBAL loaded = ::LoadResource(module, found);
    // The size is read from the resource entry even when locking failed, so success needs both a
    // pointer and a nonzero size.
    bytes = loaded ? static_cast<const std::uint8_t*>(::LockResource(loaded)) : nullptr;
    size = ::SizeofResource(module, found);
    return bytes && size > 0;
}

// An icon or cursor group resource whose every image is there and whole. A cursor's image starts
// with its hotspot (two 16-bit numbers).
bool iconGroupResourceWhole(HMODULE module, const char* name, bool cursor) {
    const std::uint8_t* bytes;
    std::size_t size;
    std::vector<images::IconGroupEntry> entries;
    // The group lists its images; each entry's own resource is then found by imageId and checked.
    if (!resourceBytes(module, name, cursor ? MAKEINTRESOURCEA(12) : MAKEINTRESOURCEA(14), bytes, size) ||
        !images::readIconGroup(bytes, size, cursor, entries))
        return false;
    // A cursor image must be longer than its 4-byte hotspot, and the icon check runs on the bytes
    // after it.
    const std::size_t hotspot = cursor ? 4 : 0;
    for (const images::IconGroupEntry& entry : entries) {
        const std::uint8_t* image;
        std::size_t imageSize;
        if (!resourceBytes(module, MAKEINTRESOURCEA(entry.imageId), cursor ? MAKEINTRESOURCEA(1) : MAKEINTRESOURCEA(3),
                           image, imageSize) ||
            imageSize <= hotspot || !images::validIconImage(image + hotspot, imageSize - hotspot))
            return false;
    }
    return true;
}

// The resource the platform's loader will read for kind, checked.
bool imageResourceWhole(HMODULE module, const char* name, ImageKind kind) {
    if (kind == ImageKind::Bitmap) {
        const std::uint8_t* bytes;
        std::size_t size;
        return resourceBytes(module, name, MAKEINTRESOURCEA(2), bytes, size) && images::validPackedBitmap(bytes, size);
    }
    // Icons and cursors are checked through their group resource, the one named to the loader.
    return iconGroupResourceWhole(module, name, kind == ImageKind::Cursor);
}

std::uint32_t loadPicture(ImageStore& store, const char* fileOrResource, bool fromFile) {
    // An allocation failure gives 0 without throwing. The picture joins the store only when its
    // load succeeded; otherwise the unique_ptr frees it.
    std::unique_ptr<CPicture> picture(new (std::nothrow) CPicture);
    if (!picture) return 0;
    const bool loaded =
        fromFile ? picture->loadFile(fileOrResource) : picture->loadResource(fileOrResource, kPictureResourceType);
    return loaded ? store.add(std::move(picture)) : 0;
}

}  // namespace

std::uint32_t loadImageFile(ImageStore& store, const char* path, const ImageRequest& request) {
    // Pictures skip the byte checks and load straight from the path.
    if (request.kind == ImageKind::Picture) return loadPicture(store, path, true);
    FileBytes file;
    if (!readImageFile(path, file)) return 0;
    const std::uint8_t* bytes = file.bytes.get();
    switch (request.kind) {
        case ImageKind::Metafile: {
            if (!images::validEnhancedMetafile(bytes, file.size)) return 0;
            // The metafile is built from the checked bytes already in memory, so the path is not
            // opened again.
            return store.add(win32::OwnedEnhMetafile(::SetEnhMetaFileBits(static_cast<UINT>(file.size), bytes)));
        }
        case ImageKind::Bitmap:
            if (!images::validBitmapFile(bytes, file.size)) return 0;
            break;
        default:  // an icon or a cursor: either kind of file (the loader takes both)
            // Either check passing is enough, so an icon request takes a cursor file and a cursor
            // request takes an icon file.
            if (!images::validIconFile(bytes, file.size, false) && !images::validIconFile(bytes, file.size, true))
                return 0;
            break;
    }
    // Bitmaps from a file come as DIB sections, and colour mapping is kept from the request.
    const UINT options = request.options | LR_LOADFROMFILE | (request.kind == ImageKind::Bitmap ? LR_CREATEDIBSECTION : 0);
    return keepLoaded(store, request.kind, ::LoadImageA(nullptr, path, platformTypeOf(request.kind), 0, 0, options));
}

std::uint32_t loadImageResource(ImageStore& store, const char* name, const ImageRequest& request) {
    if (request.kind == ImageKind::Picture) return loadPicture(store, name, false);
    if (request.kind == ImageKind::Metafile) return 0;  // metafiles come from files only
    HMODULE module = ::GetModuleHandleA(nullptr);
    // The module is the running executable, and nothing loads unless its resource bytes pass the
    // checks.
    if (!imageResourceWhole(module, name, request.kind)) return 0;
    const UINT options = request.options | (request.kind == ImageKind::Bitmap ? LR_CREATEDIBSECTION : 0);
    return keepLoaded(store, request.kind, ::LoadImageA(module, name, platformTypeOf(request.kind), 0, 0, options));
}

std::uint32_t loadSystemImage(ImageStore& store, WORD id, const ImageRequest& request) {
    if (id == 0) return 0;
    const char* name = MAKEINTRESOURCEA(id);
    switch (request.kind) {
        case ImageKind::Bitmap:
            return keepLoaded(store, ImageKind::Bitmap,
                              ::LoadImageA(nullptr, name, IMAGE_BITMAP, 0, 0, request.options | LR_CREATEDIBSECTION));
        case ImageKind::Icon:
        case ImageKind::Cursor: {
            // System icons and cursors are shared and at the default size, so they are stored with
            // addShared rather than through keepLoaded.
            HANDLE shared = ::LoadImageA(nullptr, name, platformTypeOf(request.kind), 0, 0,
                                         request.options | LR_SHARED | LR_DEFAULTSIZE);
            return shared ? store.addShared(request.kind, shared) : 0;
        }
        default: return 0;
    }
}

}  // namespace kestrun
