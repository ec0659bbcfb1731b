// Real input, as a person gives it: the window brought to the front, then mouse and keyboard
// events through SendInput, so the program receives them from its input queue.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "key_names.h"
#include "step.h"

namespace uihelper {

// Makes the window the foreground window (and so the receiver of keys). False, with `error` set,
// when it did not become the foreground window.
bool bringToFront(HWND hwnd, std::string& error);

// True when the screen shows `hwnd` (or one of its child windows) at the point, so that a click
// there reaches it.
bool windowShowsAt(HWND hwnd, POINT screen);

// Moves the pointer to the screen point, checking that it arrived and that the point lies on
// `hwnd` or one of its child windows (not on a window that covers it).
bool movePointer(HWND hwnd, POINT screen, std::string& error);

// Clicks (down and up) at the pointer's place: once, twice quickly, or with the right button.
bool clickAtPointer(MouseAction action, std::string& error);

// Presses each chord in turn: its modifiers down, the key down and up, the modifiers up.
bool pressChords(const std::vector<KeyChord>& chords, std::string& error);

// Types the text: each character by its key on the current keyboard layout (with Shift where
// that layout needs it), or as a Unicode character where no key gives it. '\n' is Return.
bool typeText(const std::wstring& text, std::string& error);

}  // namespace uihelper
