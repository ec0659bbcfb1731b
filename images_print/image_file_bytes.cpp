/*
 * Reads a whole file into a heap buffer. The file is sized by seeking to its end, refused when
 * larger than kMaxImageFileSize, and read in one call; any failure leaves file empty.
 */
#include "image_file_bytes.h"

#include <cstdio>
#include <new>

namespace kestrun {
namespace {

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool readImageFile(const char* path, FileBytes& file) {
    file = FileBytes{};
    if (!path || !*path) return false;
    std::unique_ptr<std::FILE, CloseFile> stream(std::fopen(path, "rb"));
    if (!stream || std::fseek(stream.get(), 0, SEEK_END) != 0) return false;
    const long length = std::ftell(stream.get());
    if (length < 0 || static_cast<unsigned long>(length) > kMaxImageFileSize || std::fseek(stream.get(), 0, SEEK_SET) != 0)
        return false;
    const std::size_t size = static_cast<std::size_t>(length);
    // At least one byte is allocated, so an empty file still gets a buffer and succeeds with size
    // 0.
    file.bytes.reset(new (std::nothrow) std::uint8_t[size ? size : 1]);
    if (!file.bytes) return false;
    if (std::fread(file.bytes.get(), 1, size, stream.get()) != size) {
        file = FileBytes{};
        return false;
    }
    file.size = size;
    return true;
}

}  // namespace kestrun
