// The sound statement.
#include "results.h"
#include "sound_player.h"
#include "window_args.h"

namespace kestrun {

// PLAYSOUND sound, flags: plays a wave sound from a file (sound a STRING; the empty text stops
// the sound that plays) or from a MEMORY block (its bytes hold the whole sound), with the flags as
// the system's player takes them (1 returns at once and plays on, 8 repeats until stopped, ...).
// Exactly two arguments (56); another type of sound: 14. Whether the sound played is not reported:
// a missing file, a damaged sound or a system without sound play nothing and the run goes on.
Statement* Kestrun::CmdPlaySound(Statement* st) {
    if (!checkArgCount(*this, st, 2, 2, 56)) return nullptr;
    ArgValue sound;
    std::int32_t flags = 0;
    if (!getArg(sound, st, 0, WantAny)) return nullptr;
    if (sound.valueType != TypeString && sound.valueType != TypeMemory) return failStatement(*this, 14);
    if (!fetchInt(*this, st, 1, flags)) return nullptr;
    SoundPlayer* player = soundPlayerOf(*this);
    if (!player) return failStatement(*this, 2);
    if (sound.valueType == TypeString) {
        const TerminatedText name(textOf(*this, sound));
        if (!name.get()) return failStatement(*this, 2);
        player->playFile(name.get(), static_cast<std::uint32_t>(flags));
    } else {
        // Only a block the program holds, and no further than its allocation.
        const void* block = reinterpret_cast<const void*>(sound.object);
        player->playMemory(static_cast<const std::uint8_t*>(block), memoryBlockSize(block),
                           static_cast<std::uint32_t>(flags));
    }
    return st;
}

}  // namespace kestrun
