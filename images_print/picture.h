// CPicture: a picture in any format the platform's OLE picture loader reads (bitmap, JPEG, GIF,
// PNG, icon, metafiles), loaded from a file, a resource or bytes, and rendered into a context.
#pragma once
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <cstddef>
#include <cstdint>

#include "com_handles.h"

namespace kestrun {

class CPicture {
public:
    CPicture() = default;
    virtual ~CPicture() = default;
    CPicture(const CPicture&) = delete;
    CPicture& operator=(const CPicture&) = delete;

    // Loads the resource name (a text, or an id made with MAKEINTRESOURCE) of type type from the
    // executable. The picture held before goes first. False when the resource is missing, empty
    // or not a picture loadMemory takes.
    bool loadResource(const char* name, const char* type);
    // Loads the whole file at path. The picture held before goes first. False when the file does
    // not open, is empty, or is not a picture loadMemory takes.
    bool loadFile(const char* path);
    // Loads a picture from size bytes. The picture held before goes first. The bytes must pass
    // the format checks (a damaged or cut picture is refused before the loader sees it); false
    // when they do not or the loader fails.
    bool loadMemory(const std::uint8_t* bytes, std::size_t size);

    // Renders the whole picture into (x, y, width, height) of dc. False when empty or the
    // rendering failed.
    bool render(HDC dc, int x, int y, int width, int height);
    // Renders at the size the picture records, in dc's pixels per inch. False when empty.
    bool renderNatural(HDC dc, int x, int y);

    void free() { picture.reset(); }
    bool empty() const { return !picture; }

private:
    win32::ComReference<IPicture> picture;
};

}  // namespace kestrun
