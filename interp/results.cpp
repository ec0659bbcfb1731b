// Result writing and argument checks shared by the function-style handlers.
#include "results.h"

#include <cstring>

#include "records.h"
#include "text_util.h"

namespace kestrun {

namespace {

// True when p lies in the storage of the string variable v.
bool insideString(const Variable* v, const char* p) {
    // False for a null variable, one that is not a STRING or one without storage; otherwise p must
    // lie in [base, storageEnd(v)), so a pointer at the storage's end byte itself is outside.
    if (!v || v->type != TypeString || !v->base) return false;
    const std::uint8_t* u = reinterpret_cast<const std::uint8_t*>(p);
    return u >= v->base && u < storageEnd(v);
}

}  // namespace

// Every handler failure goes through here, so a handler can write "return failStatement(k,
// code);".
Statement* failStatement(Kestrun& k, std::uint8_t code) {
    k.errorCode = code;
    return nullptr;
}

// Both bounds are inclusive: with min 1 and max 3, counts 1 to 3 pass and 0 or 4 set errorCode.
bool checkArgCount(Kestrun& k, const Statement* st, int min, int max, std::uint8_t code) {
    if (st->argCount >= min && st->argCount <= max) return true;
    k.errorCode = code;
    return false;
}

Statement* setIntResult(Kestrun& k, Statement* st, std::int32_t value) {
    // The variable and its data are both checked, since either may be missing before
    // initialisation; the value is written with memcpy as raw bytes.
    if (!k.resultInt || !k.resultInt->data) return failStatement(k, 2);
    std::memcpy(k.resultInt->data, &value, sizeof value);
    st->resultType = TypeInt;
    return st;
}

Statement* setDoubleResult(Kestrun& k, Statement* st, double value) {
    if (!k.resultDouble || !k.resultDouble->data) return failStatement(k, 2);
    std::memcpy(k.resultDouble->data, &value, sizeof value);
    st->resultType = TypeDouble;
    return st;
}

Statement* setFloatResult(Kestrun& k, Statement* st, float value) {
    if (!k.resultFloat || !k.resultFloat->data) return failStatement(k, 2);
    std::memcpy(k.resultFloat->data, &value, sizeof value);
    st->resultType = TypeFloat;
    return st;
}

Statement* setInt64Result(Kestrun& k, Statement* st, std::int64_t value, std::uint8_t type) {
    if (!k.resultInt64 || !k.resultInt64->data) return failStatement(k, 2);
    std::memcpy(k.resultInt64->data, &value, sizeof value);
    st->resultType = type;
    return st;
}

Statement* setStringResult(Kestrun& k, Statement* st, const char* text, std::size_t length) {
    Variable* r = k.resultString;
    if (!r || !r->base) return failStatement(k, 2);
    // The whole string, whatever element a lookup of SYSTEM_STRING0 addressed last.
    r->data = r->base;
    // Called before any byte of the result text changes.
    k.resultTextWritten();
    // The capacity is the single row dims[0], and storageEnd bounds it again, so at most 65535
    // characters and a terminator are written; memmove inside storeText keeps text lying in
    // SYSTEM_STRING0 correct.
    storeText(r->base, static_cast<std::int32_t>(r->dims[0]), storageEnd(r), text, length);
    st->resultType = TypeString;
    return st;
}

Statement* setPointerResult(Kestrun& k, Statement* st, Variable* target, std::uint32_t address) {
    Variable* r = k.resultPointer;
    if (!r || !r->data) return failStatement(k, 2);
    // Only a real target changes the stored address; designate still runs so that a null target
    // clears the old one.
    if (target) std::memcpy(r->data, &address, sizeof address);
    designate(r, target);
    st->resultType = TypePointer;
    return st;
}

TextView textOf(const Kestrun& k, const ArgValue& value) {
    return textOfAtMost(k, value, static_cast<std::size_t>(-1));
}

TextView textOfAtMost(const Kestrun& k, const ArgValue& value, std::size_t limit) {
    // A writable one-byte buffer, so that a value without text still yields a valid char* of
    // length 0.
    static char empty[1] = {'\0'};
    if (!value.text) return {empty, 0};
    // The argument's own variable is tried first, then SYSTEM_STRING0; text in neither, such as a
    // literal, has no end and is read to its terminator.
    const Variable* owner = insideString(value.variable, value.text) ? value.variable
                            : insideString(k.resultString, value.text) ? k.resultString
                                                                        : nullptr;
    const std::uint8_t* u = reinterpret_cast<const std::uint8_t*>(value.text);
    const std::uint8_t* end = owner ? storageEnd(owner) : nullptr;
    // A MEMORY block read as text ends at its zero or at the end of its allocation.
    if (!owner && value.variable && value.variable->type == TypeMemory) {
        const std::size_t length = boundedLength(u, u + k.memoryBlockSize(u));
        return {value.text, limit < length ? limit : length};
    }
    // A program's string is measured once and its length kept (Kestrun::stringLength).
    if (end && owner != k.resultString) {
        const std::size_t length = k.stringLength(owner, u, end);
        return {value.text, limit < length ? limit : length};
    }
    // Only when a limit is given and more than limit bytes may follow does the search stop at
    // limit: with limit 10 and 100 bytes left, a zero at offset 4 gives 4 and no zero gives 10;
    // otherwise the bounded length cannot exceed limit anyway.
    if (limit != static_cast<std::size_t>(-1) && (!end || static_cast<std::size_t>(end - u) > limit)) {
        const void* zero = std::memchr(u, 0, limit);
        return {value.text, zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - u) : limit};
    }
    return {value.text, boundedLength(u, end)};
}

// Arguments before first are not looked at; any argument kind other than a number or a variable
// fails, as does a blank-only name or any character beyond letters, digits, '_', '$' and blanks.
bool fetchesRunNoCode(const Statement* st, int first) {
    for (int i = first; i < st->argCount; ++i) {
        if (st->argKinds[i] == ArgNumber) continue;
        if (st->argKinds[i] != ArgVariable) return false;
        const char* p = skipBlanks(st->args[i]);
        if (!*p) return false;
        for (; *p; ++p) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (!isLetter(c) && !isDigit(c) && c != '_' && c != '$' && !isBlank(c)) return false;
        }
    }
    return true;
}

// A kept length is reused only while no writer is active, for the same text pointer and the same
// epoch; otherwise the text is measured again and, when allowed, kept.
std::size_t Kestrun::stringLength(const Variable* v, const std::uint8_t* text, const std::uint8_t* end) const {
    const bool keep = stringLengths.writers == 0 && v->type == TypeString && v != resultString;
    if (keep && v->lengthOf == text && v->lengthEpoch == stringLengths.epoch) return v->knownLength;
    const std::size_t length = boundedLength(text, end);
    if (keep) keepStringLength(v, text, length);
    return length;
}

void Kestrun::keepStringLength(const Variable* v, const std::uint8_t* text, std::size_t length) const {
    // Lengths above 32 bits are not kept, since knownLength holds only 32 bits.
    if (stringLengths.writers != 0 || v->type != TypeString || v == resultString || length > 0xFFFFFFFFu) return;
    v->lengthOf = text;
    v->knownLength = static_cast<std::uint32_t>(length);
    v->lengthEpoch = stringLengths.epoch;
}

}  // namespace kestrun
