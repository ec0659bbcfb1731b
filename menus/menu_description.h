// Menu item descriptions: the STRING arguments from which the menu-building statements make menu
// bars and pop-up menus, one item each.
//
//   [^]K,Text,Flags[,Id]
//
// ^ returns to the enclosing menu before the item is added (not for T). K is T (an entry of the
// menu bar, or of the pop-up menu, whose menu becomes the current one), S (a sub-menu of the
// current menu, which becomes current) or I (a command of the current menu). The character after
// K is skipped whatever it is. A Text beginning with "-" makes a separator. Flags are OR-ed into
// the item's platform flags; Id is the program's command id. A number field that begins with
// "(", "@", a letter or a compiled token is an expression; any other is a C integer literal.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>

#include "kestrun.h"

namespace kestrun {

// One parsed description. text points into the list's own copy of the description.
struct MenuItemDescription {
    char kind = 'I';          // 'T', 'S' or 'I'
    bool returnUp = false;    // the "^" mark (never set for T)
    bool separator = false;
    UINT flags = 0;           // platform flags: the kind's base flags, or MF_SEPARATOR, with Flags
    UINT_PTR id = 0;          // platform command id (program id + 2024; 0 without Id)
    const char* text = "";    // null for a separator
};

// The descriptions of one statement (at most 24 fit in a Statement beside its window argument).
class MenuDescriptionList {
public:
    static constexpr int kMaxItems = kMaxArgs - 1;

    // Reads arguments first to the last of st as descriptions, each fetched as a STRING and
    // copied before the next fetch. False with errorCode set: the fetch's or an expression's
    // error, 1 for a malformed description, 2 when memory runs out. Nothing is built from a
    // list that failed.
    bool read(Kestrun& k, Statement* st, int first);

    int count() const { return count_; }
    const MenuItemDescription& operator[](int i) const { return items_[i]; }

private:
    int count_ = 0;
    MenuItemDescription items_[kMaxItems];
    std::unique_ptr<char[]> texts_[kMaxItems];
};

// Parses one description in place (the text and fields are cut with terminators). False with
// errorCode set: 1 for a kind that is not T, S or I or a text without the "," after it, or the
// error of an expression in Flags or Id.
bool parseMenuDescription(Kestrun& k, char* description, MenuItemDescription& item);

// A number field of a description: an expression (when it begins with "(", "@", a letter or a
// compiled token) or a C integer literal, leading blanks skipped. An expression Id ends at its
// first blank (cutAtBlank). False with errorCode set by the evaluator.
bool readMenuNumberField(Kestrun& k, char* field, bool cutAtBlank, std::int32_t& value);

}  // namespace kestrun
