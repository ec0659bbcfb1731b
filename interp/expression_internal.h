// Shared state of the expression evaluator (expression*.cpp): the per-depth working context, the
// value record and the limits of one evaluation.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kestrun.h"

namespace kestrun {

// Longest expression text; a longer one stops with error 1 instead of being cut.
constexpr std::size_t kExpressionTextMax = 1023;
// Computed values that one evaluation can write into its text as markers.
constexpr int kExpressionNumbers = 29;
constexpr int kExpressionTexts = 28;  // strings and names together
// Operands and operators of one level (commas included).
constexpr int kLevelOperands = 15;
constexpr int kLevelOperators = 14;

// Marker bytes written into the working copy in place of an evaluated level. The second byte of
// the first three is the 1-based index of the value; the compiler never writes these bytes.
constexpr unsigned char kMarkNumber = 4;
constexpr unsigned char kMarkString = 5;
constexpr unsigned char kMarkName = 6;
constexpr unsigned char kMarkEmpty = 7;

inline bool isMarker(unsigned char c) { return c >= kMarkNumber && c <= kMarkEmpty; }

// One-byte codes of the two-character operators.
constexpr unsigned char kOpLessEqual = 0x80;
constexpr unsigned char kOpNotEqual = 0x81;
constexpr unsigned char kOpGreaterEqual = 0x82;
constexpr unsigned char kOpExclusiveOr = 0x83;

// Binding level of an operator: 5 "^"; 4 "*" "/" "%" "||"; 3 "+" "-"; 2 comparisons; 1 "&" "|";
// 0 ","; -1 for a character that no level knows.
int operatorLevel(unsigned char op);
// Hexadecimal digits at p read as an unsigned 32-bit value (saturating like strtoul); p moves
// past them.
double readHex(const char*& p);
// Decimal digits at p read as a signed 64-bit value (saturating like strtoll); p moves past them.
double readDecimal(const char*& p);
// Compares two texts byte by byte as unsigned characters, a shorter prefix first: below, equal
// to or above 0.
int compareTexts(const char* a, std::size_t aLength, const char* b, std::size_t bLength);
// Whether comparison op holds for two values whose compareTexts order is order (false for a
// code that is no comparison).
bool orderHolds(unsigned char op, int order);
// Applies op to two numbers: arithmetic, comparisons (1 or 0) and the integer operators on values
// truncated to 64 bits, into r. Returns 0, 8 for a division or remainder by zero, or 1 for a
// character that is no operator.
int applyNumericOperator(unsigned char op, double a, double b, double& r);

// The number a variable of any type but STRING holds in its addressed element: CHAR is a signed
// byte; INT64 and UINT64 are read as signed; types that hold a handle or an address give their
// stored 32-bit word, unsigned; 0 without storage.
inline double numberAt(std::uint8_t type, const std::uint8_t* p) {
    if (!p) return 0;
    switch (type) {
        case TypeChar: return static_cast<std::int8_t>(*p);
        case TypeInt: { std::int32_t n; std::memcpy(&n, p, 4); return n; }
        case TypeWord: { std::uint16_t n; std::memcpy(&n, p, 2); return n; }
        case TypeUInt: { std::uint32_t n; std::memcpy(&n, p, 4); return n; }
        case TypeFloat: { float f; std::memcpy(&f, p, 4); return f; }
        case TypeDouble: { double d; std::memcpy(&d, p, 8); return d; }
        case TypeInt64:
        case TypeUInt64: { std::int64_t n; std::memcpy(&n, p, 8); return static_cast<double>(n); }
        default: { std::uint32_t n; std::memcpy(&n, p, 4); return n; }
    }
}
inline double numberOfVariable(const Variable* v) { return numberAt(v->type, v->data); }
// True when v is there and a plain name of it reads as numberOfVariable: not an array, a STRING
// (a text) or a LABEL_0 (a call).
inline bool readsAsNumber(const Variable* v) {
    return v && !v->isArray && v->type != TypeString && v->type != TypeLabel;
}

enum class ValueKind : std::uint8_t { Number, String, Name };

// A number, or a text (string or name) held in the context's pool at [offset, offset + length)
// with a zero byte after it. A name's negated flag stands for a minus written before it.
struct Kestrun::ExpressionValue {
    ValueKind kind;
    bool negated;
    double number;
    std::uint32_t offset;
    std::uint32_t length;
};

struct Kestrun::ExpressionLevel {
    ExpressionValue results[kLevelOperands];
    int resultCount;
    char* end;  // the level's ")" or the end of the text
};

// Everything one evaluation works on. Allocated once per nesting depth and reused; only the pool
// grows, and only when an evaluation needs more text room than any before it at that depth.
struct Kestrun::ExpressionContext {
    char copy[kExpressionTextMax + 1];
    double numbers[kExpressionNumbers];
    int numberCount;
    ExpressionValue texts[kExpressionTexts];
    int textCount;
    char* pool;               // texts of strings and names, each followed by a zero byte
    std::size_t poolSize;
    std::size_t poolCapacity;
    Statement* statement;     // calls made from this depth; created on first use

    // Reserves room for a text of length bytes plus its zero byte and returns its offset, or
    // false when memory runs out. Pointers into the pool are invalid after a reservation.
    bool reserveText(std::size_t length, std::uint32_t& offset);
    // Stores a copy of [text, text + length); false when memory runs out. text must not point
    // into the pool.
    bool storeText(const char* text, std::size_t length, ExpressionValue& value, ValueKind kind);
    char* textOf(const ExpressionValue& value) { return pool + value.offset; }
};

// One token of a level of an expression text, as the level reader met it. Texts point into the
// text that was read (a working copy, or a compiled form's own copy).
struct LevelToken {
    enum class Kind : std::uint8_t { Operator, Fail, Number, String, Constant, Symbol, Marker, Call, Name };
    Kind kind;
    bool negate;                // an operand: the minuses before it negate it
    std::uint8_t code;          // Operator: its code; Fail: the error; Marker: the marker byte
    std::uint16_t index;        // Constant: ConstantTable index; Marker: the value's number
    std::uint16_t markerCount;  // Call: the markers of its arguments
    const char* text;           // String: the characters inside the quotes; Symbol, Name, Call: the name
    std::uint32_t length;
    const char* markers;        // Call: the first of its markers (two bytes each)
    double number;              // Number: the literal's value
    NameBinding* binding;       // Name, Call: a read form's binding of a plain name, else null
};

// Most tokens one level can give: its operands and operators and a final Fail.
constexpr int kLevelTokensMax = kLevelOperands + kLevelOperators + 2;

struct LevelScan {
    LevelToken tokens[kLevelTokensMax];
    int count;
    char* end;  // the level's ")" or the end of the text, or where a fault was met
};

// The last "(" of text that is outside double quotes and outside brackets, or null. Parentheses
// inside brackets belong to an index expression, which the variable store evaluates with the
// name; leaving them in place keeps markers out of index texts.
char* findInnermostOpen(char* text);

// Reads the level that starts at start (a "(" or the start of the whole text) into scan.
void scanLevel(char* start, LevelScan& scan);

// Most markers one call of a compiled text may take.
constexpr int kMaxMarkers = 30;

// Where the values of a compiled text's evaluated levels went in one evaluation: the marker byte
// and the 1-based number in the context's numbers or texts, by the placeholder number the
// compiled text holds.
struct Kestrun::MarkerMap {
    unsigned char kind[kMaxMarkers + 1];
    unsigned char index[kMaxMarkers + 1];
};

}  // namespace kestrun
