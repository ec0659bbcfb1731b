#include "null_device.h"

#include <winioctl.h>

namespace kestrun::win32 {

namespace {

// What the system's volume query returns for the device class of a handle. Declared here so that
// no import of the native system library is needed; the function is looked up at run time.
struct IoStatusBlock {
    union {
        LONG status;
        PVOID pointer;
    };
    ULONG_PTR information;
};

struct DeviceInformation {
    ULONG deviceType;
    ULONG characteristics;
};

constexpr int kDeviceInformationClass = 4;  // the device-information class of the volume query

using VolumeQuery = LONG(WINAPI*)(HANDLE, IoStatusBlock*, PVOID, ULONG, int);

// The volume query of the native system library, or null where it has none.
VolumeQuery volumeQuery() {
    static const VolumeQuery query = [] {
        HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
        return ntdll ? reinterpret_cast<VolumeQuery>(
                           reinterpret_cast<void*>(::GetProcAddress(ntdll, "NtQueryVolumeInformationFile")))
                     : nullptr;
    }();
    return query;
}

}  // namespace

bool leadsToNullDevice(HANDLE h) {
    if (!h || h == INVALID_HANDLE_VALUE || ::GetFileType(h) != FILE_TYPE_CHAR) return false;
    const VolumeQuery query = volumeQuery();
    if (!query) return false;
    IoStatusBlock status{};
    DeviceInformation device{};
    // A negative status is a failure (old console pseudo-handles, for one): not the null device.
    if (query(h, &status, &device, sizeof device, kDeviceInformationClass) < 0) return false;
    return device.deviceType == FILE_DEVICE_NULL;
}

}  // namespace kestrun::win32
