/*
 * Implements the reference counting and interface query of the rich-edit OLE callback, and its one
 * working callback, which backs each embedded object with a compound file kept in growable global
 * memory.
 */
#include "rich_edit_callback.h"

namespace kestrun {

namespace {

// {00020D03-0000-0000-C000-000000000046}
constexpr GUID kRichEditOleCallbackId = {0x00020D03, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {00000000-0000-0000-C000-000000000046}
constexpr GUID kUnknownId = {0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

bool sameId(REFIID a, const GUID& b) { return ::IsEqualGUID(a, b) != 0; }

}  // namespace

STDMETHODIMP RichEditOleCallback::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    // Both identities return the same pointer with a new reference; any other leaves out null.
    if (sameId(iid, kUnknownId) || sameId(iid, kRichEditOleCallbackId)) {
        *out = static_cast<IRichEditOleCallback*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

// Interlocked so the count stays right if the control calls from another thread.
STDMETHODIMP_(ULONG) RichEditOleCallback::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&references_)); }

STDMETHODIMP_(ULONG) RichEditOleCallback::Release() {
    const LONG left = ::InterlockedDecrement(&references_);
    // After deleting, only the local count is used.
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

STDMETHODIMP RichEditOleCallback::GetNewStorage(LPSTORAGE* storage) {
    if (!storage) return E_INVALIDARG;
    *storage = nullptr;
    ILockBytes* bytes = nullptr;
    // TRUE frees the global memory when the bytes object's last reference goes.
    HRESULT hr = ::CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes);
    if (FAILED(hr)) return hr;
    hr = ::StgCreateDocfileOnILockBytes(bytes, STGM_SHARE_EXCLUSIVE | STGM_READWRITE | STGM_CREATE, 0, storage);
    // The storage holds its own reference to the bytes.
    bytes->Release();
    return hr;
}

}  // namespace kestrun
