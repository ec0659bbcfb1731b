#include "picture.h"

#include <cstring>
#include <memory>
#include <new>

#include "image_file_bytes.h"
#include "image_format_checks.h"
#include "program_resource.h"
#include "ui_services.h"

namespace kestrun {

bool CPicture::loadResource(const char* name, const char* type) {
    free();
    std::size_t size = 0;
    if (!loadResourceBytes(name, type, nullptr, size) || size == 0) return false;
    std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[size]);
    if (!bytes || !loadResourceBytes(name, type, bytes.get(), size)) return false;
    return loadMemory(bytes.get(), size);
}

bool CPicture::loadFile(const char* path) {
    free();
    FileBytes file;
    if (!readImageFile(path, file) || file.size == 0) return false;
    return loadMemory(file.bytes.get(), file.size);
}

// The bytes go into movable global memory, a stream that frees that memory when released is made
// on it, and the OLE loader reads the picture from the stream.
bool CPicture::loadMemory(const std::uint8_t* bytes, std::size_t size) {
    free();
    if (!bytes || size == 0 || size > 0x7FFFFFFF || !images::validPicture(bytes, size)) return false;
    win32::UiServices::ensureStarted();  // the OLE loader needs OLE started
    win32::OwnedGlobal memory(size);
    if (!memory.get()) return false;
    void* target = ::GlobalLock(memory.get());
    if (!target) return false;
    std::memcpy(target, bytes, size);
    ::GlobalUnlock(memory.get());
    win32::ComReference<IStream> stream;
    if (FAILED(::CreateStreamOnHGlobal(memory.get(), TRUE, stream.receive()))) return false;
    memory.release();  // the stream frees it now
    const HRESULT loaded =
        ::OleLoadPicture(stream.get(), static_cast<LONG>(size), FALSE, IID_IPicture, picture.receiveUntyped());
    if (FAILED(loaded)) picture.reset();
    return !empty();
}

// The source rectangle is the whole picture in its HIMETRIC units, from its bottom edge upwards:
// HIMETRIC runs up the page, the context's pixels down.
bool CPicture::render(HDC dc, int x, int y, int width, int height) {
    if (empty() || !dc) return false;
    OLE_XSIZE_HIMETRIC pictureWidth = 0;
    OLE_YSIZE_HIMETRIC pictureHeight = 0;
    if (FAILED(picture->get_Width(&pictureWidth)) || FAILED(picture->get_Height(&pictureHeight))) return false;
    return SUCCEEDED(picture->Render(dc, x, y, width, height, 0, pictureHeight, pictureWidth, -pictureHeight, nullptr));
}

bool CPicture::renderNatural(HDC dc, int x, int y) {
    if (empty() || !dc) return false;
    OLE_XSIZE_HIMETRIC pictureWidth = 0;
    OLE_YSIZE_HIMETRIC pictureHeight = 0;
    if (FAILED(picture->get_Width(&pictureWidth)) || FAILED(picture->get_Height(&pictureHeight))) return false;
    const int width = ::MulDiv(pictureWidth, ::GetDeviceCaps(dc, LOGPIXELSX), 2540);
    const int height = ::MulDiv(pictureHeight, ::GetDeviceCaps(dc, LOGPIXELSY), 2540);
    return render(dc, x, y, width, height);
}

}  // namespace kestrun
