// Owners of OLE and COM objects and of the global memory handed to them: each reference the
// engine takes is given back exactly once.
#pragma once
#include <windows.h>

#include <oleauto.h>

#include <utility>

namespace kestrun::win32 {

// One reference to a COM interface: Release when the owner goes.
template <typename Interface>
class ComReference {
public:
    ComReference() = default;
    ~ComReference() { reset(); }
    ComReference(const ComReference&) = delete;
    ComReference& operator=(const ComReference&) = delete;
    ComReference(ComReference&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ComReference& operator=(ComReference&& other) noexcept {
        if (this != &other) {
            reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    Interface* get() const { return object_; }
    Interface* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // Gives the reference held back; the slot is then empty.
    void reset() {
        if (object_) std::exchange(object_, nullptr)->Release();
    }
    // The empty slot a creating call writes its new reference into.
    Interface** receive() {
        reset();
        return &object_;
    }
    // Same, typed as the untyped slot of a call that takes an interface id.
    void** receiveUntyped() { return reinterpret_cast<void**>(receive()); }

private:
    Interface* object_ = nullptr;
};

// A BSTR the engine made (SysAllocString...): SysFreeString when the owner goes.
class OwnedBstr {
public:
    explicit OwnedBstr(BSTR text = nullptr) : text_(text) {}
    ~OwnedBstr() { reset(); }
    OwnedBstr(const OwnedBstr&) = delete;
    OwnedBstr& operator=(const OwnedBstr&) = delete;
    BSTR get() const { return text_; }
    explicit operator bool() const { return text_ != nullptr; }
    void reset() {
        if (text_) ::SysFreeString(std::exchange(text_, nullptr));
    }
    // The empty slot a call that hands out a BSTR writes into.
    BSTR* receive() {
        reset();
        return &text_;
    }

private:
    BSTR text_;
};

// A VARIANT: VariantClear when the owner goes (releasing what it holds).
class OwnedVariant {
public:
    OwnedVariant() { ::VariantInit(&value_); }
    ~OwnedVariant() { ::VariantClear(&value_); }
    OwnedVariant(const OwnedVariant&) = delete;
    OwnedVariant& operator=(const OwnedVariant&) = delete;
    VARIANT* get() { return &value_; }

private:
    VARIANT value_;
};

// Movable global memory: GlobalFree when the owner goes, unless it was handed over (to a stream
// that frees it when released).
class OwnedGlobal {
public:
    explicit OwnedGlobal(SIZE_T size) : memory_(::GlobalAlloc(GMEM_MOVEABLE, size)) {}
    ~OwnedGlobal() {
        if (memory_) ::GlobalFree(memory_);
    }
    OwnedGlobal(const OwnedGlobal&) = delete;
    OwnedGlobal& operator=(const OwnedGlobal&) = delete;
    HGLOBAL get() const { return memory_; }
    HGLOBAL release() { return std::exchange(memory_, nullptr); }

private:
    HGLOBAL memory_;
};

}  // namespace kestrun::win32
