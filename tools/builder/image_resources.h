// Image resources a program carries: bitmaps, icons, cursors and pictures read from files when
// the program is packed, put into the executable's resource tree in the forms the system's loaders
// and the engine's picture loader look for.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "resource_tree.h"

namespace kestrun {

enum class ImageResourceKind { Bitmap, Icon, Cursor, Picture };

// One image resource to add: its kind, its name (a number from 1 to 65535 is an id, anything
// else a name) and the bytes of the file it comes from (path names the file in messages).
struct ImageResourceFile {
    ImageResourceKind kind;
    std::string name;
    std::string path;
    std::vector<std::uint8_t> bytes;
};

// The kind a command-line word names: bitmap, icon, cursor or picture. False for any other word.
bool imageResourceKindOf(const std::string& word, ImageResourceKind& kind);

// True when image's bytes are a whole file of its kind (see addImageResources); otherwise false
// with a message naming the file.
bool checkImageResourceFile(const ImageResourceFile& image, std::string& error);

// Adds each image to the tree, replacing an earlier resource of the same kind and name, and sorts
// the tree:
//  - bitmap: a bitmap file, stored without its file header as a bitmap resource (type 2);
//  - icon, cursor: an icon or cursor file, each of its images an icon (3) or cursor (1) resource
//    under a number no other such resource has (a cursor's with its hotspot first), and their
//    directory a group resource (14 or 12) under the name;
//  - picture: a file the picture loader reads (JPEG, GIF, PNG, bitmap, icon, metafile), stored as
//    it is under the type "RTIMAGE".
// A file that is not whole and of its kind is refused with a message naming it; the tree is then
// left as it was.
bool addImageResources(ResourceDirectory& root, const std::vector<ImageResourceFile>& images, std::string& error);

}  // namespace kestrun
