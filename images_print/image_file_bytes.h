// Reading a whole image file into memory, so that its bytes are checked and then loaded as they
// were checked.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace kestrun {

// Largest image file read: beyond it a load fails (as the platform's would, short of memory).
constexpr std::size_t kMaxImageFileSize = 256u * 1024u * 1024u;

struct FileBytes {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
};

// Reads the file at path (the program's text, relative to the working directory) whole. False
// when it does not open, cannot be read whole, is larger than kMaxImageFileSize, or memory runs
// out.
bool readImageFile(const char* path, FileBytes& file);

}  // namespace kestrun
