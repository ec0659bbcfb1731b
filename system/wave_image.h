// Checking the bytes of a sound before the system's player reads them from memory: the player
// trusts the sizes written in the sound and reads as far as they say, so only a sound whose
// every part lies within the bytes it was given may reach it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kestrun {

// The length of the wave sound at the start of bytes (size bytes given): a "RIFF" chunk of form
// "WAVE" that lies within size, its parts tiling it exactly (each part's header and data within
// it, odd sizes padded to even). 0 when the bytes hold no such sound.
std::size_t waveImageLength(const std::uint8_t* bytes, std::size_t size);

}  // namespace kestrun
