/*
 * Holds the run's images as a vector of entries, each tagged with its kind and a 32-bit number
 * taken from its handle or CPicture address. Each add overload moves the image into the matching
 * field of a new entry, and keep stores that entry. Every lookup goes through find, a linear scan
 * that must match both number and kind. The handle accessors rebuild the handle from the number
 * only after that check. imageStoreOf makes the store on first use.
 */
#include "image_store.h"

#include <algorithm>
#include <new>

namespace kestrun {

std::uint32_t ImageStore::keep(Entry entry) {
    // A number of 0 means an empty image: nothing is stored, and find never matches 0.
    if (entry.number == 0) return 0;
    // The number is read before the entry is moved out on the next line.
    const std::uint32_t number = entry.number;
    entries.push_back(std::move(entry));
    return number;
}

std::uint32_t ImageStore::add(win32::OwnedBitmap bitmap) {
    Entry entry{ImageKind::Bitmap, imageNumberOf(bitmap.get())};
    entry.bitmap = std::move(bitmap);
    return keep(std::move(entry));
}

std::uint32_t ImageStore::add(win32::OwnedIcon icon) {
    Entry entry{ImageKind::Icon, imageNumberOf(icon.get())};
    entry.icon = std::move(icon);
    return keep(std::move(entry));
}

std::uint32_t ImageStore::add(win32::OwnedCursor cursor) {
    Entry entry{ImageKind::Cursor, imageNumberOf(cursor.get())};
    entry.cursor = std::move(cursor);
    return keep(std::move(entry));
}

std::uint32_t ImageStore::add(win32::OwnedEnhMetafile metafile) {
    Entry entry{ImageKind::Metafile, imageNumberOf(metafile.get())};
    entry.metafile = std::move(metafile);
    return keep(std::move(entry));
}

std::uint32_t ImageStore::add(std::unique_ptr<CPicture> picture) {
    // A null or empty picture gives 0 and no entry.
    if (!picture || picture->empty()) return 0;
    Entry entry{ImageKind::Picture, imageNumberOf(picture.get())};
    entry.picture = std::move(picture);
    return keep(std::move(entry));
}

std::uint32_t ImageStore::addShared(ImageKind kind, HANDLE image) {
    // Only the kind and number are recorded; every owning field stays default.
    return keep(Entry{kind, imageNumberOf(image)});
}

const ImageStore::Entry* ImageStore::find(std::uint32_t number, ImageKind kind) const {
    // A number held under another kind is not found, so a bitmap's number asked for as an Icon
    // gives null.
    if (number == 0) return nullptr;
    for (const Entry& entry : entries)
        if (entry.number == number && entry.kind == kind) return &entry;
    return nullptr;
}

bool ImageStore::holds(std::uint32_t number, ImageKind kind) const { return find(number, kind) != nullptr; }

HBITMAP ImageStore::bitmap(std::uint32_t number) const {
    return find(number, ImageKind::Bitmap) ? reinterpret_cast<HBITMAP>(static_cast<std::uintptr_t>(number)) : nullptr;
}

HICON ImageStore::icon(std::uint32_t number) const {
    return find(number, ImageKind::Icon) ? reinterpret_cast<HICON>(static_cast<std::uintptr_t>(number)) : nullptr;
}

HENHMETAFILE ImageStore::metafile(std::uint32_t number) const {
    return find(number, ImageKind::Metafile) ? reinterpret_cast<HENHMETAFILE>(static_cast<std::uintptr_t>(number))
                                             : nullptr;
}

CPicture* ImageStore::picture(std::uint32_t number) const {
    const Entry* entry = find(number, ImageKind::Picture);
    return entry ? entry->picture.get() : nullptr;
}

bool ImageStore::free(std::uint32_t number, ImageKind kind) {
    const Entry* entry = find(number, kind);
    if (!entry) return false;
    // The pointer's offset from data() becomes the iterator to erase.
    entries.erase(entries.begin() + (entry - entries.data()));
    return true;
}

ImageStore* imageStoreOf(Kestrun& k) {
    // On failed allocation images stays null, so the result is null.
    if (!k.images) k.images.reset(new (std::nothrow) ImageStore);
    return static_cast<ImageStore*>(k.images.get());
}

}  // namespace kestrun
