#include "sound_player.h"

#include <windows.h>
#include <mmsystem.h>

#include <new>

#include "wave_image.h"

namespace kestrun {

namespace {
// Zero bytes after a copied sound: a player that reads a name or a header from the copy finds a
// terminator before the copy ends.
constexpr std::size_t kCopyPadding = 16;
}  // namespace

SoundPlayer::~SoundPlayer() {
    if (!kept_.empty()) ::PlaySoundA(nullptr, nullptr, 0);
}

void SoundPlayer::replaceKept(std::vector<std::uint8_t>&& now) { kept_ = std::move(now); }

void SoundPlayer::playFile(const char* name, std::uint32_t flags) {
    if (!*name) {
        ::PlaySoundA(nullptr, nullptr, 0);
        replaceKept({});
        return;
    }
    if (::PlaySoundA(name, nullptr, (flags | SND_FILENAME | SND_NODEFAULT) & ~static_cast<DWORD>(SND_MEMORY)))
        replaceKept({});
}

void SoundPlayer::playMemory(const std::uint8_t* sound, std::size_t size, std::uint32_t flags) {
    const std::size_t length = waveImageLength(sound, size);
    if (length == 0) return;
    std::vector<std::uint8_t> copy;
    try {
        copy.assign(sound, sound + length);
        copy.resize(length + kCopyPadding, 0);
    } catch (const std::bad_alloc&) {
        return;
    }
    const BOOL started = ::PlaySoundA(reinterpret_cast<const char*>(copy.data()), nullptr,
                                      flags | SND_MEMORY | SND_NODEFAULT);
    if (!started) return;
    // A sound played to its end before the call returned needs its copy no longer.
    replaceKept((flags & SND_ASYNC) ? std::move(copy) : std::vector<std::uint8_t>{});
}

SoundPlayer* soundPlayerOf(Kestrun& k) {
    if (!k.sounds) k.sounds.reset(new (std::nothrow) SoundPlayer);
    return static_cast<SoundPlayer*>(k.sounds.get());
}

}  // namespace kestrun
