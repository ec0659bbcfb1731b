// Key chords written as text: "Return", "Alt+F", "Ctrl+Shift+Tab", "F5", "0x5B".
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace uihelper {

struct KeyChord {
    std::vector<WORD> modifiers;  // virtual keys held down, in the order written
    WORD key = 0;                 // the virtual key pressed while they are held
};

// Parses MOD+MOD+KEY. Modifiers: Ctrl (Control), Alt, Shift, Win. KEY: a letter or digit, a
// name (Return/Enter, Escape/Esc, Tab, Space, Backspace, Delete/Del, Insert/Ins, Home, End,
// PageUp, PageDown, Up, Down, Left, Right, F1..F24, Pause, Apps) or a virtual key code (0xNN).
// Names are matched without regard to case. On failure returns false with `error` set.
bool parseKeyChord(const std::string& text, KeyChord& chord, std::string& error);

// Keys whose scan code carries the extended prefix (arrows, Insert/Delete, Home/End, ...).
bool isExtendedKey(WORD vk);

}  // namespace uihelper
