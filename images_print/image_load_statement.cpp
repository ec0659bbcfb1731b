// LOADIMAGE: an image from a file, a resource of the executable or the system's own images.
#include <windows.h>

#include <cstring>
#include <string>

#include "image_loaders.h"
#include "image_store.h"
#include "results.h"
#include "window_args.h"

namespace kestrun {
namespace {

constexpr std::uint32_t kMapColoursFlag = 0x1000;
constexpr std::uint32_t kSystemImageFlag = 0x100;

// The type argument: the kind in its low bits, the colour-mapping and system-image flags above.
// False when the kind left over is not one of the five.
bool decodeImageRequest(std::uint32_t value, ImageRequest& request) {
    if (value & kMapColoursFlag) {
        request.options |= LR_LOADMAP3DCOLORS;
        value &= 0xFFF;
    }
    if (value & kSystemImageFlag) {
        request.system = true;
        value &= 0xF;
    }
    if (value > static_cast<std::uint32_t>(kLastImageKind)) return false;
    request.kind = static_cast<ImageKind>(value);
    return true;
}

}  // namespace

// LOADIMAGE source, type: source is a file path (a text with a dot), a resource name (a text
// without one) or a resource id (a number, its low 16 bits); with the system flag the number is
// the system's id of one of its images. The program's number for the image as the INT result, 0
// when nothing loaded (a missing, damaged or cut file or resource is no error).
Statement* Kestrun::CmdLoadImage(Statement* st) {
    if (st->argCount != 2) return failStatement(*this, 56);
    ArgValue source;
    if (!getArg(source, st, 0, WantAny)) return nullptr;
    const bool isText = source.valueType == TypeString;
    std::string text;
    if (isText) {
        const TextView view = textOf(*this, source);
        text.assign(view.text, view.length);  // the next fetch may reuse the text's storage
    }
    const WORD id = static_cast<WORD>(source.intValue & 0xFFFF);
    std::int32_t type;
    if (!fetchInt(*this, st, 1, type)) return nullptr;
    ImageRequest request;
    if (!decodeImageRequest(static_cast<std::uint32_t>(type), request)) return failStatement(*this, 7);
    ImageStore* store = imageStoreOf(*this);
    if (!store) return failStatement(*this, 2);

    std::uint32_t number = 0;
    if (isText) {
        // A metafile is always a file; other kinds are files when the text has a dot.
        const bool file = text.find('.') != std::string::npos || request.kind == ImageKind::Metafile;
        if (text.find('\0') != std::string::npos || text.empty())
            number = 0;
        else if (file)
            number = loadImageFile(*store, text.c_str(), request);
        else if (!request.system)
            number = loadImageResource(*store, text.c_str(), request);
    } else if (request.system) {
        number = loadSystemImage(*store, id, request);
    } else if (id != 0) {
        number = loadImageResource(*store, MAKEINTRESOURCEA(id), request);
    }
    return setIntResult(*this, st, static_cast<std::int32_t>(number));
}

}  // namespace kestrun
