// What the sound statement keeps for a run: the copy of a sound from a memory block that the
// system may still be playing. The system reads a sound played from memory while it plays, after
// the statement returned; the copy keeps those bytes alive whatever the program does with its
// block meanwhile (frees it, loads something else into it).
#pragma once
#include <cstdint>
#include <vector>

#include "kestrun.h"

namespace kestrun {

class SoundPlayer : public Kestrun::SoundSubsystem {
public:
    SoundPlayer() = default;
    // Stops a sound still playing from the kept copy before the copy goes.
    ~SoundPlayer() override;
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Plays the file name with the flags (the file-name and no-default-sound flags added, the
    // in-memory flag taken away: the text is a name, never sound bytes). An empty name stops the
    // sound that plays.
    void playFile(const char* name, std::uint32_t flags);
    // Plays a copy of the wave sound at the start of the size bytes at sound, with the flags
    // (the in-memory and no-default-sound flags added). Bytes that hold no whole wave sound
    // (wave_image.h) are not played.
    void playMemory(const std::uint8_t* sound, std::size_t size, std::uint32_t flags);

private:
    // After a call that started a sound or stopped the one playing: the copy of an earlier sound
    // is no longer read.
    void replaceKept(std::vector<std::uint8_t>&& now);

    std::vector<std::uint8_t> kept_;
};

// The run's sound player, made on first use; null when memory runs out.
SoundPlayer* soundPlayerOf(Kestrun& k);

}  // namespace kestrun
