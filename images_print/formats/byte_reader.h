// Reading little- and big-endian numbers out of a byte range, each read checked against the end.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kestrun::images {

// A view of size bytes. Every read names an offset; a read that would pass the end gives false
// and leaves the value 0.
class ByteRange {
public:
    ByteRange(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(bytes ? size : 0) {}

    std::size_t size() const { return size_; }
    const std::uint8_t* at(std::size_t offset) const { return bytes_ + offset; }
    // True when length bytes from offset lie inside the range (no overflow).
    bool holds(std::uint64_t offset, std::uint64_t length) const {
        return offset <= size_ && length <= size_ - offset;
    }
    // The part from offset on (empty when offset is past the end).
    ByteRange from(std::size_t offset) const {
        return offset <= size_ ? ByteRange(bytes_ + offset, size_ - offset) : ByteRange(nullptr, 0);
    }
    // The first length bytes (all of them when fewer).
    ByteRange first(std::size_t length) const { return ByteRange(bytes_, length < size_ ? length : size_); }

    bool u8(std::size_t offset, std::uint32_t& value) const { return readLittle(offset, 1, value); }
    bool u16(std::size_t offset, std::uint32_t& value) const { return readLittle(offset, 2, value); }
    bool u32(std::size_t offset, std::uint32_t& value) const { return readLittle(offset, 4, value); }
    bool i32(std::size_t offset, std::int32_t& value) const {
        std::uint32_t u = 0;
        const bool ok = readLittle(offset, 4, u);
        value = static_cast<std::int32_t>(u);
        return ok;
    }
    bool be16(std::size_t offset, std::uint32_t& value) const { return readBig(offset, 2, value); }
    bool be32(std::size_t offset, std::uint32_t& value) const { return readBig(offset, 4, value); }

private:
    bool readLittle(std::size_t offset, int count, std::uint32_t& value) const {
        value = 0;
        if (!holds(offset, static_cast<std::uint64_t>(count))) return false;
        for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes_[offset + static_cast<std::size_t>(i)];
        return true;
    }
    bool readBig(std::size_t offset, int count, std::uint32_t& value) const {
        value = 0;
        if (!holds(offset, static_cast<std::uint64_t>(count))) return false;
        for (int i = 0; i < count; ++i) value = (value << 8) | bytes_[offset + static_cast<std::size_t>(i)];
        return true;
    }

    const std::uint8_t* bytes_;
    std::size_t size_;
};

}  // namespace kestrun::images
