// Loading each kind of image from where the load statement's source points: a file, a resource of
// the executable, or the system's own images. Every loader checks the bytes the platform will
// read first and gives the image to the store; each gives the program's number, 0 when nothing
// loaded.
#pragma once
#include <windows.h>

#include <cstdint>

#include "image_store.h"

namespace kestrun {

// What the type argument of the load statement asks for.
struct ImageRequest {
    ImageKind kind = ImageKind::Bitmap;
    UINT options = 0;     // LR_LOADMAP3DCOLORS when asked
    bool system = false;  // from the system's own images (no module)
};

// A file named by path (the program's text).
std::uint32_t loadImageFile(ImageStore& store, const char* path, const ImageRequest& request);

// A resource of the executable: name is a text or an id made with MAKEINTRESOURCE.
std::uint32_t loadImageResource(ImageStore& store, const char* name, const ImageRequest& request);

// One of the system's own bitmaps, icons or cursors by its id. Icons and cursors are the shared
// ones at the default size; metafiles and pictures have no system set and give 0.
std::uint32_t loadSystemImage(ImageStore& store, WORD id, const ImageRequest& request);

}  // namespace kestrun
