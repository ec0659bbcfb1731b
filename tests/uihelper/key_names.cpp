/*
 * Turns chord text into a KeyChord: `parseKeyChord` splits the text at each '+', looks each part
 * before the last up in the modifier table and hands the last part to `keyFromName`. Key names go
 * through the named-key table, then the F-key and hex-code forms. `isExtendedKey` tells the input
 * code which virtual keys need the extended flag when sent.
 */
#include "key_names.h"

#include <cctype>
#include <cstdlib>

namespace uihelper {

namespace {

struct NamedKey {
    const char* name;
    WORD vk;
};

// Several names may share one virtual key; "win" gives the left Windows key.
constexpr NamedKey kModifiers[] = {
    {"ctrl", VK_CONTROL}, {"control", VK_CONTROL}, {"alt", VK_MENU}, {"shift", VK_SHIFT}, {"win", VK_LWIN},
};

// Names are all lower case, because callers compare them only after `lower()`; aliases such as
// "enter" and "return" give the same key.
constexpr NamedKey kKeys[] = {
    {"return", VK_RETURN}, {"enter", VK_RETURN},   {"escape", VK_ESCAPE}, {"esc", VK_ESCAPE},
    {"tab", VK_TAB},       {"space", VK_SPACE},    {"backspace", VK_BACK}, {"delete", VK_DELETE},
    {"del", VK_DELETE},    {"insert", VK_INSERT},  {"ins", VK_INSERT},    {"home", VK_HOME},
    {"end", VK_END},       {"pageup", VK_PRIOR},   {"pagedown", VK_NEXT}, {"up", VK_UP},
    {"down", VK_DOWN},     {"left", VK_LEFT},      {"right", VK_RIGHT},   {"pause", VK_PAUSE},
    {"apps", VK_APPS},
};

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Linear search for an exact match; `name` must already be lower-case, so "Ctrl" matches only
// after `lower()`.
template <size_t N>
bool lookUp(const NamedKey (&table)[N], const std::string& name, WORD& vk) {
    for (const NamedKey& k : table) {
        if (name == k.name) {
            vk = k.vk;
            return true;
        }
    }
    return false;
}

// One key name (not a modifier) to its virtual key.
bool keyFromName(const std::string& text, WORD& vk) {
    const std::string name = lower(text);
    // A single letter or digit is its own virtual key in upper case, e.g. "a" gives 'A' (0x41).
    // This runs first, so a lone "f" is the letter F, not a function key.
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
        vk = static_cast<WORD>(std::toupper(static_cast<unsigned char>(name[0])));  // VK_A.. and VK_0..
        return true;
    }
    if (lookUp(kKeys, name, vk)) return true;
    // "f5" parses 5 and gives VK_F1 + 4; "f25" or "f5x" fail here and then fail the hex test too.
    if (name.size() >= 2 && name[0] == 'f' && std::isdigit(static_cast<unsigned char>(name[1]))) {
        char* end = nullptr;
        const long n = std::strtol(name.c_str() + 1, &end, 10);
        if (*end == '\0' && n >= 1 && n <= 24) {
            vk = static_cast<WORD>(VK_F1 + n - 1);
            return true;
        }
    }
    // "0x" alone is refused by the size test; codes 0 and above 0xFE are refused.
    if (name.rfind("0x", 0) == 0 && name.size() > 2) {
        char* end = nullptr;
        const unsigned long code = std::strtoul(name.c_str() + 2, &end, 16);
        if (*end == '\0' && code >= 1 && code <= 0xFE) {
            vk = static_cast<WORD>(code);
            return true;
        }
    }
    return false;
}

}  // namespace

// Every '+' ends a modifier part, so a '+' key cannot be written. "Ctrl+" leaves an empty last
// part and fails as an unknown key; "Ctrl+Shift" fails as modifiers only. On failure `chord` may
// keep the modifiers already read.
bool parseKeyChord(const std::string& text, KeyChord& chord, std::string& error) {
    chord = KeyChord{};
    size_t start = 0;
    for (;;) {
        const size_t plus = text.find('+', start);
        const std::string part = text.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        if (plus == std::string::npos) {
            if (!keyFromName(part, chord.key)) {
                WORD modifier = 0;
                error = lookUp(kModifiers, lower(part), modifier)
                            ? "key '" + text + "' names only modifiers"
                            : "unknown key '" + part + "' in '" + text + "'";
                return false;
            }
            return true;
        }
        WORD modifier = 0;
        if (!lookUp(kModifiers, lower(part), modifier)) {
            error = "unknown modifier '" + part + "' in '" + text + "'";
            return false;
        }
        chord.modifiers.push_back(modifier);
        start = plus + 1;
    }
}

// VK_RCONTROL and VK_RMENU are listed, but not the generic VK_CONTROL and VK_MENU that the
// modifier table uses.
bool isExtendedKey(WORD vk) {
    switch (vk) {
    case VK_INSERT: case VK_DELETE: case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT:
    case VK_UP: case VK_DOWN: case VK_LEFT: case VK_RIGHT: case VK_LWIN: case VK_RWIN:
    case VK_APPS: case VK_DIVIDE: case VK_NUMLOCK: case VK_RCONTROL: case VK_RMENU:
        return true;
    default:
        return false;
    }
}

}  // namespace uihelper
