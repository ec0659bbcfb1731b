// Argument evaluation: the one service through which handlers read their arguments. It evaluates
// an argument by its kind, fills every view of the value and checks the wanted type.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "kestrun.h"
#include "numeric.h"
#include "text_util.h"

namespace kestrun {

namespace {

// Scans once, flipping a quoted flag at each double quote, so a wanted character counts only
// between quoted parts: for '.', the text 1.5 gives true and "a.b" gives false.
bool containsOutsideQuotes(const char* text, char wanted) {
    bool quoted = false;
    for (const char* p = text; *p; ++p) {
        if (*p == '"') quoted = !quoted;
        else if (*p == wanted && !quoted) return true;
    }
    return false;
}

// int64Value keeps the value and intValue its low 32 bits, so 4294967295 gives intValue -1; wide
// takes the double from the full value, otherwise from that 32-bit view.
void setIntegerViews(ArgValue& a, std::int64_t value, bool wide) {
    a.int64Value = value;
    a.intValue = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    const double d = wide ? static_cast<double>(value) : static_cast<double>(a.intValue);
    a.doubleValue = d;
    a.floatValue = roundToFloat(d);
}

// Copies the four bytes rather than casting, so p needs no alignment; a null p reads as 0.
std::uint32_t readWord(const std::uint8_t* p) {
    std::uint32_t w = 0;
    if (p) std::memcpy(&w, p, 4);
    return w;
}

bool isNumericType(std::uint8_t t) {
    switch (t) {
        case TypeChar: case TypeInt: case TypeFloat: case TypeWord: case TypeDouble:
        case TypeInt64: case TypeUInt64: case TypeUInt: return true;
        default: return false;
    }
}

}  // namespace

// Every view comes from d, the integer ones through the truncating helpers.
void setFromDouble(ArgValue& a, double d) {
    a.doubleValue = d;
    a.floatValue = roundToFloat(d);
    a.int64Value = truncToInt64(d);
    a.intValue = truncToInt32(d);
}

// Fills the views from the variable's storage by its type; a null data pointer reads as zero.
// False, with errorCode set, only for a label.
bool Kestrun::readVariableArg(ArgValue& a, Variable* v, int wanted) {
    a.variable = v;
    a.address = v->data;
    a.valueType = v->type;
    const std::uint8_t* p = v->data;
    switch (v->type) {
        case TypeString:
            a.text = reinterpret_cast<char*>(v->data);
            break;
        case TypeChar:
            a.charValue = p ? *p : 0;
            setIntegerViews(a, a.charValue, false);
            break;
        case TypeInt: {
            setIntegerViews(a, static_cast<std::int32_t>(readWord(p)), false);
            break;
        }
        case TypeWord: {
            std::uint16_t w = 0;
            if (p) std::memcpy(&w, p, 2);
            setIntegerViews(a, w, false);
            break;
        }
        case TypeUInt: {
            const std::uint32_t u = readWord(p);
            // Wide, so 4000000000 keeps that double value instead of the wrapped intValue's.
            setIntegerViews(a, u, true);
            break;
        }
        case TypeFloat: {
            float f = 0;
            if (p) std::memcpy(&f, p, 4);
            setFromDouble(a, f);
            // Puts back the stored float itself in place of the one roundToFloat made from the
            // widened value.
            a.floatValue = f;
            break;
        }
        case TypeDouble: {
            double d = 0;
            if (p) std::memcpy(&d, p, 8);
            setFromDouble(a, d);
            break;
        }
        case TypeInt64:
        case TypeUInt64: {
            std::int64_t q = 0;
            if (p) std::memcpy(&q, p, 8);
            // Both 64-bit kinds are read as signed and take their double from the full value.
            setIntegerViews(a, q, true);
            break;
        }
        case TypeMemory: {
            // Only a block the program holds reads as text (bounded by its allocation, see
            // textOfAtMost); any other word, 0 or stale or made up, reads as the empty text.
            static char noText[1] = {'\0'};
            a.object = readWord(p);
            void* block = reinterpret_cast<void*>(a.object);
            a.text = memoryBlockSize(block) ? static_cast<char*>(block) : noText;
            // When a string is wanted, a memory block passes the type check as one.
            if (wanted == TypeString) a.valueType = TypeString;
            break;
        }
        case TypeLabel:
            errorCode = 1;
            return false;
        default:
            a.object = readWord(p);
            break;
    }
    return true;
}

// Clears a first, so views a kind does not set read as zero; gives &a on success, otherwise null
// with errorCode set.
ArgValue* Kestrun::getArg(ArgValue& a, Statement* st, int i, int wanted) {
    std::memset(&a, 0, sizeof a);
    if (i < 0 || i >= st->argCount) {
        errorCode = 56;
        return nullptr;
    }
    char* text = skipBlanks(st->args[i]);

    switch (st->argKinds[i]) {
        case ArgNumber: {
            // A dot outside quotes makes the number floating; else an 'x' reads it with strtoul
            // base 0, so 0x10 gives 16.
            if (containsOutsideQuotes(text, '.')) {
                setFromDouble(a, std::strtod(text, nullptr));
                a.valueType = TypeFloat;
            } else if (containsOutsideQuotes(text, 'x')) {
                // 0xFFFFFFFF gives int64Value 4294967295 but intValue -1, and the double follows
                // intValue, so it is -1.
                const std::uint32_t u = static_cast<std::uint32_t>(std::strtoul(text, nullptr, 0));
                a.int64Value = u;
                a.intValue = static_cast<std::int32_t>(u);
                a.doubleValue = static_cast<double>(a.intValue);
                a.floatValue = roundToFloat(a.doubleValue);
                a.valueType = TypeInt;
            } else {
                const std::int64_t v = std::strtoll(text, nullptr, 10);
                // Values outside int32 become TypeInt64 and take their double from the full value:
                // 3000000000 gives 3e9, not the wrapped intValue.
                const bool fits = v >= INT32_MIN && v <= INT32_MAX;
                setIntegerViews(a, v, !fits);
                a.valueType = fits ? TypeInt : TypeInt64;
            }
            // A number where a window is wanted becomes a window whose object is the 32-bit view.
            if (wanted == TypeWindow || wanted == WantWindowOrDialog) {
                a.valueType = TypeWindow;
                a.object = static_cast<std::uint32_t>(a.intValue);
            }
            break;
        }
        case ArgString: {
            char* close = std::strrchr(text, '"');
            // The text must open with a quote and close with a different, last one; that closing
            // quote is overwritten in place, so a.text is the contents and the statement's text is
            // changed.
            if (text[0] != '"' || close == text) {
                errorCode = 1;
                return nullptr;
            }
            *close = '\0';
            a.text = text + 1;
            a.valueType = TypeString;
            break;
        }
        case ArgVariable: {
            Variable* v = findVariable(text, nullptr, true);
            if (!v) {
                // Keeps an error findVariable already set; otherwise reports 1.
                if (errorCode == 0) errorCode = 1;
                return nullptr;
            }
            // The value's views point into the variable: it stays held until the statement ends,
            // whatever the statement's later arguments run.
            if (!pins.pin(v)) {
                errorCode = 2;
                return nullptr;
            }
            if (!readVariableArg(a, v, wanted)) return nullptr;
            break;
        }
        case ArgExpression: {
            const double d = evaluateExpression(text);
            if (errorCode) return nullptr;
            if (stringResult) {
                a.text = reinterpret_cast<char*>(resultString->data);
                a.valueType = TypeString;
                break;
            }
            setFromDouble(a, d);
            a.valueType = TypeDouble;
            const unsigned char* u = reinterpret_cast<const unsigned char*>(text);
            // A text opening with these three bytes gives a window: the variable of that text when
            // one is found, pinned like a variable argument, or else the evaluated number.
            if (u[0] == 0xFE && u[1] == 0xE4 && u[2] == 0xE8) {
                if (Variable* w = findVariable(text, nullptr, false)) {
                    if (!pins.pin(w)) {
                        errorCode = 2;
                        return nullptr;
                    }
                    a.valueType = TypeWindow;
                    a.object = readWord(w->data);
                    a.address = w->data;
                    a.variable = w;
                } else {
                    // The failed lookup is not an error here, so its code is dropped.
                    errorCode = 0;
                    a.valueType = TypeWindow;
                    a.object = static_cast<std::uint32_t>(a.intValue);
                }
            }
            break;
        }
        default:
            errorCode = 1;
            return nullptr;
    }

    // The type check runs only when the evaluation left no error.
    if (errorCode == 0) {
        switch (wanted) {
            case WantAny: break;
            case WantAnyNumber:
                if (!isNumericType(a.valueType)) errorCode = 19;
                break;
            case TypeInt:
                // An unsigned 32-bit value also passes where an int is wanted.
                if (a.valueType != TypeInt && a.valueType != TypeUInt) errorCode = 20;
                break;
            case WantWindowOrDialog:
                if (a.valueType != TypeWindow && a.valueType != TypeDialog) errorCode = 14;
                break;
            default:
                if (a.valueType != wanted) errorCode = 14;
                break;
        }
    }
    return errorCode == 0 ? &a : nullptr;
}

}  // namespace kestrun
