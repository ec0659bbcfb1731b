// Reading menu item descriptions into item records.
#include "menu_description.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "results.h"
#include "text_util.h"

namespace kestrun {

namespace {

// Flags a program may not give an item: MF_POPUP would make the command id a menu handle, and a
// number taken for a menu that is someone else's would be destroyed twice.
constexpr UINT kFlagsNotFromPrograms = MF_POPUP;

bool startsExpression(unsigned char c) { return c == '(' || c == '@' || isLetter(c) || c == 0xFE || c == 0xFF; }

bool failWith(Kestrun& k, std::uint8_t code) {
    k.errorCode = code;
    return false;
}

}  // namespace

bool readMenuNumberField(Kestrun& k, char* field, bool cutAtBlank, std::int32_t& value) {
    field = skipBlanks(field);
    if (!startsExpression(static_cast<unsigned char>(*field))) {
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(std::strtoll(field, nullptr, 0)));
        return true;
    }
    if (cutAtBlank) {
        char* end = field;
        while (*end && !isBlank(static_cast<unsigned char>(*end))) ++end;
        *end = '\0';
    }
    std::int64_t result = 0;
    if (!k.evaluateIntegerText(field, result)) return false;
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(result));
    return true;
}

// 1. An optional "^", then the kind letter and the character after it (which must be there).
// 2. The text runs to the next ","; without one the description is malformed.
// 3. Flags run to the next "," or the end; an Id may follow that ",".
// 4. The platform flags are the kind's (MF_POPUP or MF_STRING), or MF_SEPARATOR for a text
//    beginning with "-", with the program's Flags OR-ed in.
bool parseMenuDescription(Kestrun& k, char* description, MenuItemDescription& item) {
    item = MenuItemDescription{};
    char* p = description;
    if (*p == '^') {
        item.returnUp = true;
        ++p;
    }
    item.kind = *p;
    if (item.kind != 'T' && item.kind != 'S' && item.kind != 'I') return failWith(k, 1);
    if (item.kind == 'T') item.returnUp = false;
    if (*++p == '\0') return failWith(k, 1);
    char* text = p + 1;
    char* comma = std::strchr(text, ',');
    if (!comma) return failWith(k, 1);
    *comma = '\0';
    char* flagsField = comma + 1;
    char* idField = std::strchr(flagsField, ',');
    if (idField) *idField++ = '\0';

    std::int32_t flags = 0;
    if (!readMenuNumberField(k, flagsField, false, flags)) return false;
    std::int32_t id = -kControlIdOffset;
    if (idField && !readMenuNumberField(k, idField, true, id)) return false;

    item.separator = text[0] == '-';
    item.text = item.separator ? nullptr : text;
    const UINT base = item.separator ? MF_SEPARATOR : (item.kind == 'I' ? MF_STRING : MF_POPUP);
    item.flags = base | (static_cast<UINT>(flags) & ~kFlagsNotFromPrograms);
    item.id = static_cast<UINT_PTR>(static_cast<std::uint32_t>(id + kControlIdOffset));
    return true;
}

bool MenuDescriptionList::read(Kestrun& k, Statement* st, int first) {
    count_ = 0;
    for (int i = first; i < st->argCount && count_ < kMaxItems; ++i) {
        ArgValue value;
        if (!k.getArg(value, st, i, TypeString)) return false;
        const TextView view = textOf(k, value);
        std::unique_ptr<char[]> copy(new (std::nothrow) char[view.length + 1]);
        if (!copy) return failWith(k, 2);
        std::memcpy(copy.get(), view.text, view.length);
        copy[view.length] = '\0';
        if (!parseMenuDescription(k, copy.get(), items_[count_])) return false;
        texts_[count_] = std::move(copy);
        ++count_;
    }
    return true;
}

}  // namespace kestrun
