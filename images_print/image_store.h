// The images a program holds: every image the load statement made, until the program frees it or
// the run ends. The program knows an image by a number (the platform handle, or for a picture the
// address of its CPicture); the statements look each number up here before they use it, so a
// number that is no image, an image freed already, or an image of another kind than the statement
// names is never passed on, freed twice or taken for an object.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "gdi_handles.h"
#include "kestrun.h"
#include "picture.h"
#include "user_handles.h"

namespace kestrun {

// The type argument of the image statements.
enum class ImageKind : std::int32_t { Bitmap = 0, Icon = 1, Cursor = 2, Metafile = 3, Picture = 4 };
constexpr std::int32_t kLastImageKind = 4;

class ImageStore : public Kestrun::ImageSubsystem {
public:
    ImageStore() = default;
    ~ImageStore() override = default;  // frees every image still held

    // Each takes an image over and gives the program's number for it; 0 (nothing kept) when the
    // image is empty.
    std::uint32_t add(win32::OwnedBitmap bitmap);
    std::uint32_t add(win32::OwnedIcon icon);
    std::uint32_t add(win32::OwnedCursor cursor);
    std::uint32_t add(win32::OwnedEnhMetafile metafile);
    std::uint32_t add(std::unique_ptr<CPicture> picture);
    // An icon or cursor the system shares among programs: held, never destroyed.
    std::uint32_t addShared(ImageKind kind, HANDLE image);

    // The image number stands for when it is one of kind the program holds; null otherwise.
    HBITMAP bitmap(std::uint32_t number) const;
    HICON icon(std::uint32_t number) const;
    HENHMETAFILE metafile(std::uint32_t number) const;
    CPicture* picture(std::uint32_t number) const;
    // True when number is an image of kind the program holds.
    bool holds(std::uint32_t number, ImageKind kind) const;

    // Frees the image number of kind. False (nothing done) when the program holds no such image.
    bool free(std::uint32_t number, ImageKind kind);

    std::size_t count() const { return entries.size(); }

private:
    struct Entry {
        Entry(ImageKind kindOf, std::uint32_t numberOf) : kind(kindOf), number(numberOf) {}
        ImageKind kind;
        std::uint32_t number;
        win32::OwnedBitmap bitmap;
        win32::OwnedIcon icon;
        win32::OwnedCursor cursor;
        win32::OwnedEnhMetafile metafile;
        std::unique_ptr<CPicture> picture;
    };
    const Entry* find(std::uint32_t number, ImageKind kind) const;
    std::uint32_t keep(Entry entry);

    std::vector<Entry> entries;
};

// The image store of the run, made on first use. Null only when memory runs out.
ImageStore* imageStoreOf(Kestrun& k);

// The program's number for a handle or an object address.
inline std::uint32_t imageNumberOf(const void* handle) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle));
}

}  // namespace kestrun
