// The font chooser: the platform's common font dialog, shown modally over a window or dialog,
// reading and writing a font description in the program's variables.
#include <windows.h>

#include <commdlg.h>

#include <cstring>

#include "results.h"
#include "ui_services.h"
#include "window_args.h"

namespace kestrun {

namespace {

constexpr char kDefaultFace[] = "MS Sans Serif";
constexpr std::size_t kFaceNameLength = 31;
constexpr int kFirstDescriptionArg = 1;
constexpr int kDescriptionArgs = 4;  // size, weight, style flags, colour

// Style flags of a font description (the convention of SETFONT as well).
constexpr std::uint32_t kItalicFlag = 0x1;
constexpr std::uint32_t kUnderlineFlag = 0x10;
constexpr std::uint32_t kStrikeOutFlag = 0x20;
constexpr int kCharSetShift = 16;

// One INT argument of the description: its value now, and the storage the choice goes to (null
// for a literal or an expression, which only give an initial value).
struct DescriptionArg {
    std::int32_t value = 0;
    std::uint8_t* storage = nullptr;
};

// Argument i wanting INT; false with errorCode set. A variable stays pinned until the statement
// ends, so its storage may be written after the chooser ran program code.
bool fetchDescriptionArg(Kestrun& k, Statement* st, int i, DescriptionArg& arg) {
    ArgValue value;
    if (!k.getArg(value, st, i, TypeInt)) return false;
    arg.value = value.intValue;
    arg.storage = value.variable ? value.address : nullptr;
    return true;
}

void storeDescriptionArg(const DescriptionArg& arg, std::int32_t value) {
    if (arg.storage) std::memcpy(arg.storage, &value, sizeof value);
}

}  // namespace

// CHOOSEFONT owner, size, weight, flags, colour [, face].
// 1. Five or six arguments (else 56); the owner is a window or dialog of the program (25); size
//    (points), weight (0 to 1000), style flags and colour are INT values, normally variables.
// 2. The chooser starts on that font: the face (argument 5, at most 31 characters; "MS Sans Serif"
//    without it or when it cannot be evaluated), the size at the owner's vertical resolution, the
//    weight, italic, underline and strike-out from flags 0x1, 0x10 and 0x20, the character set
//    from bits 16 to 23; with screen fonts and effects, and the colour.
// 3. Confirmed: STRING the chosen face; the variables get the chosen size in whole points
//    (truncated), weight, colour and style flags. Cancelled: the empty STRING, variables unchanged.
//    Literals among arguments 1 to 4 only give the initial values.
Statement* Kestrun::CmdChooseFont(Statement* st) {
    if (!checkArgCount(*this, st, 5, 6, 56)) return nullptr;
    win32::WindowObject* owner = fetchWindowObject(*this, st, 0, WantWindowOrDialog);
    if (!owner) return nullptr;
    DescriptionArg description[kDescriptionArgs];
    for (int i = 0; i < kDescriptionArgs; ++i)
        if (!fetchDescriptionArg(*this, st, kFirstDescriptionArg + i, description[i])) return nullptr;
    DescriptionArg& size = description[0];
    DescriptionArg& weight = description[1];
    DescriptionArg& flags = description[2];
    DescriptionArg& colour = description[3];

    LOGFONTA font{};
    const char* face = kDefaultFace;
    std::size_t faceLength = sizeof kDefaultFace - 1;
    ArgValue faceValue;
    if (st->argCount == 6) {
        if (getArg(faceValue, st, 5, TypeString)) {
            const TextView text = textOf(*this, faceValue);
            face = text.text;
            faceLength = text.length;
        } else {
            errorCode = 0;
        }
    }
    std::memcpy(font.lfFaceName, face, faceLength < kFaceNameLength ? faceLength : kFaceNameLength);
    if (!stillHeld(*this, owner)) return nullptr;

    {
        win32::WindowDC screen(owner->hwnd());
        font.lfHeight = -::MulDiv(size.value, ::GetDeviceCaps(screen.get(), LOGPIXELSY), 72);
    }
    const std::uint32_t style = static_cast<std::uint32_t>(flags.value);
    font.lfWeight = weight.value;
    font.lfItalic = (style & kItalicFlag) ? 1 : 0;
    font.lfUnderline = (style & kUnderlineFlag) ? 1 : 0;
    font.lfStrikeOut = (style & kStrikeOutFlag) ? 1 : 0;
    font.lfCharSet = static_cast<BYTE>((style >> kCharSetShift) & 0xFF);

    CHOOSEFONTA chooser{};
    chooser.lStructSize = sizeof chooser;
    chooser.hwndOwner = owner->hwnd();
    chooser.lpLogFont = &font;
    chooser.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
    chooser.rgbColors = static_cast<COLORREF>(colour.value);
    BOOL chosen;
    {
        win32::WindowObject::UseGuard inUse(owner);
        win32::UiServices::ensureStarted();
        chosen = ::ChooseFontA(&chooser);
    }
    if (errorCode) return nullptr;
    if (!chosen) return setStringResult(*this, st, "", 0);

    std::uint32_t chosenStyle = static_cast<std::uint32_t>(font.lfCharSet) << kCharSetShift;
    if (font.lfItalic) chosenStyle |= kItalicFlag;
    if (font.lfUnderline) chosenStyle |= kUnderlineFlag;
    if (font.lfStrikeOut) chosenStyle |= kStrikeOutFlag;
    storeDescriptionArg(size, chooser.iPointSize / 10);
    storeDescriptionArg(weight, font.lfWeight);
    storeDescriptionArg(colour, static_cast<std::int32_t>(chooser.rgbColors));
    storeDescriptionArg(flags, static_cast<std::int32_t>(chosenStyle));
    font.lfFaceName[sizeof font.lfFaceName - 1] = '\0';
    return setStringResult(*this, st, font.lfFaceName, std::strlen(font.lfFaceName));
}

}  // namespace kestrun
