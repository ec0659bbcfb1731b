// Reading string operands and comparisons into their direct form, and running them
// (compiled_strings.h).
#include "compiled_strings.h"

#include <cstdlib>
#include <cstring>

#include "compiled_run.h"
#include "expression_internal.h"
#include "kestrun.h"
#include "records.h"
#include "text_util.h"

namespace kestrun {

namespace {

using Kind = StringTerm::Kind;

// The string function the token at p names (its three bytes), or false for any other token.
bool functionAt(const char* p, const char* end, Kind& kind) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    if (end - p < 3 || u[0] != 0xFF || u[1] < 0xE0 || u[1] > 0xEF || u[2] < 0xE0 || u[2] > 0xEF) return false;
    switch ((u[1] - 0xE0) * 16 + (u[2] - 0xE0)) {
        case 61: kind = Kind::Mid; return true;
        case 62: kind = Kind::Left; return true;
        case 63: kind = Kind::Right; return true;
        case 69: kind = Kind::Chr; return true;
        default: return false;
    }
}

// The end of the argument that starts at p: the first "," or ")" outside parentheses and
// brackets before end; null at a quote, an unbalanced "]" or when there is none.
const char* argumentEnd(const char* p, const char* end) {
    int depth = 0;
    for (; p < end; ++p) {
        const char c = *p;
        if (c == '"') return nullptr;
        if (c == '(' || c == '[') {
            ++depth;
        } else if (c == ')' || c == ']') {
            if (depth == 0) return c == ')' ? p : nullptr;
            --depth;
        } else if (c == ',' && depth == 0) {
            return p;
        }
    }
    return nullptr;
}

// A string literal without a quote inside: "...".
bool readLiteral(StringTerm& t, const char* begin, const char* end) {
    const std::size_t length = static_cast<std::size_t>(end - begin);
    if (length < 2 || *begin != '"' || end[-1] != '"' || length - 2 > StringTerm::kLiteralMax) return false;
    if (std::memchr(begin + 1, '"', length - 2)) return false;
    std::memcpy(t.literal, begin + 1, length - 2);
    t.literal[length - 2] = '\0';
    t.literalLength = static_cast<std::uint8_t>(length - 2);
    return true;
}

// A plain name: a letter, then letters, digits, "_" and "$".
bool readName(StringTerm& t, const char* begin, const char* end) {
    const std::size_t length = static_cast<std::size_t>(end - begin);
    if (length == 0 || length > StringTerm::kNameMax || !isLetter(static_cast<unsigned char>(*begin))) return false;
    for (const char* p = begin; p < end; ++p)
        if (!isNameCharacter(static_cast<unsigned char>(*p))) return false;
    std::memcpy(t.nameText, begin, length);
    t.nameText[length] = '\0';
    return prepareBinding(t.name, t.nameText, length, 0) && t.name.open == 0;
}

// The text argument of MID, LEFT and RIGHT: a literal or a plain name.
bool readTextArgument(StringTerm& t, const char* begin, const char* end) {
    trimWhite(begin, end);
    t.textIsLiteral = begin < end && *begin == '"';
    return t.textIsLiteral ? readLiteral(t, begin, end) : readName(t, begin, end);
}

bool readNumberArgument(CompiledExpressionCache::Entry& e, const char* begin, const char* end) {
    trimWhite(begin, end);
    const auto* u = reinterpret_cast<const unsigned char*>(begin);
    const std::size_t length = static_cast<std::size_t>(end - begin);
    // The window token as a whole value is an object, not a number.
    if (length >= 3 && u[0] == 0xFE && u[1] == 0xE4 && u[2] == 0xE8) return false;
    return length > 0 && compileExpression(e, begin, length);
}

// "FUNCTION(arguments)" filling the whole of [begin, end).
bool readCall(StringTerm& t, const char* begin, const char* end) {
    if (!functionAt(begin, end, t.kind)) return false;
    const char* p = skipBlanks(begin + 3);
    if (p >= end || *p != '(' || end[-1] != ')') return false;
    const char* args[4];
    const char* ends[4];
    int count = 0;
    for (const char* from = p + 1;;) {
        const char* stop = argumentEnd(from, end);
        if (!stop || count == 4) return false;
        args[count] = from;
        ends[count++] = stop;
        if (*stop == ')') {
            if (stop != end - 1) return false;
            break;
        }
        from = stop + 1;
    }
    int first = 0;
    switch (t.kind) {
        case Kind::Chr:
            if (count != 1) return false;
            break;
        case Kind::Mid:
            if (count < 2 || count > 3) return false;
            first = 1;
            break;
        default:  // LEFT, RIGHT
            if (count != 2) return false;
            first = 1;
            break;
    }
    if (first == 1 && !readTextArgument(t, args[0], ends[0])) return false;
    t.numberCount = static_cast<std::uint8_t>(count - first);
    for (int i = first; i < count; ++i)
        if (!readNumberArgument(t.numbers[i - first], args[i], ends[i])) return false;
    return true;
}

// The 32-bit integer a handler fetches for a computed number argument; false for a value the
// direct form does not take (out of the 32-bit range, not a number).
bool integerArgument(Kestrun& k, CompiledExpressionCache::Entry& e, std::int32_t& out) {
    double d;
    if (!k.runCompiledExpression(e, d)) return false;
    if (!(d > -2147483649.0 && d < 2147483648.0)) return false;
    out = static_cast<std::int32_t>(d);
    return true;
}

// A plain single STRING variable's text.
bool readSingleString(Kestrun& k, StringTerm& t, StringValue& value) {
    Variable* v = addressSingleString(k, t.name, t.nameText, 1);
    if (!v) return false;
    value.text = reinterpret_cast<const char*>(v->base);
    value.length = k.stringLength(v, v->base, storageEnd(v));
    return true;
}

// Leaves a function's result in SYSTEM_STRING0 as its handler does and gives it as the
// evaluator reads it back.
bool storeResult(Kestrun& k, const char* text, std::size_t length, StringValue& value) {
    Variable* r = k.resultString;
    // A result read back through an addressed part of SYSTEM_STRING0 is cut: the general path.
    if (!r || !r->base || r->dims[0] == 0 || r->capacity != static_cast<std::int32_t>(r->dims[0])) return false;
    r->data = r->base;
    k.resultTextWritten();
    storeText(r->base, static_cast<std::int32_t>(r->dims[0]), storageEnd(r), text, length);
    value.text = reinterpret_cast<const char*>(r->base);
    value.length = length < r->dims[0] - 1 ? length : r->dims[0] - 1;
    return true;
}

// Gives a function's result as the evaluator would read it back from SYSTEM_STRING0, without
// putting it there.
bool viewResult(Kestrun& k, const char* text, std::size_t length, StringValue& value) {
    const Variable* r = k.resultString;
    if (!r || !r->base || r->dims[0] == 0 || r->capacity != static_cast<std::int32_t>(r->dims[0])) return false;
    value.text = text;
    value.length = length < r->dims[0] - 1 ? length : r->dims[0] - 1;
    return true;
}

}  // namespace

Variable* addressSingleString(Kestrun& k, NameBinding& b, const char* text, std::uint32_t capacity) {
    k.refreshBinding(b, text);
    Variable* v = b.variable;
    // SYSTEM_STRING0 changes under every function result: the general path reads it.
    if (!v || b.open || v == k.resultString || v->type != TypeString || v->rowLength != 1 || !v->isArray ||
        !v->base || v->dims[0] < capacity)
        return nullptr;
    v->capacity = static_cast<std::int32_t>(v->dims[0]);
    v->data = v->base;
    return v;
}

StringTerm* compileStringOperand(const char* begin, const char* end) {
    auto* term = static_cast<StringTerm*>(std::calloc(1, sizeof(StringTerm)));
    if (term && compileStringTerm(*term, begin, end)) return term;
    std::free(term);
    return nullptr;
}

bool compileStringTerm(StringTerm& t, const char* begin, const char* end) {
    trimWhite(begin, end);
    if (begin >= end) return false;
    t.numberCount = 0;
    if (*begin == '"') {
        t.kind = Kind::Literal;
        t.textIsLiteral = true;
        return readLiteral(t, begin, end);
    }
    if (static_cast<unsigned char>(*begin) == 0xFF) return readCall(t, begin, end);
    t.kind = Kind::Variable;
    t.textIsLiteral = false;
    return readName(t, begin, end);
}

bool compileStringComparison(StringComparison& c, const char* begin, const char* end) {
    const char* op = begin;
    while (op < end && *op != '"' && !std::strchr("=<>~", *op)) ++op;
    if (op >= end || *op == '"') {
        // The operator follows a literal on the left.
        if (op >= end) return false;
        const char* close = static_cast<const char*>(std::memchr(op + 1, '"', static_cast<std::size_t>(end - op - 1)));
        if (!close) return false;
        op = close + 1;
        while (op < end && isBlank(static_cast<unsigned char>(*op))) ++op;
        if (op >= end || !std::strchr("=<>~", *op)) return false;
    }
    const char* right = op + 1;
    c.op = static_cast<unsigned char>(*op);
    if (*op == '<' && right < end && *right == '=') c.op = kOpLessEqual;
    else if (*op == '<' && right < end && *right == '>') c.op = kOpNotEqual;
    else if (*op == '>' && right < end && *right == '=') c.op = kOpGreaterEqual;
    if (c.op != static_cast<unsigned char>(*op)) ++right;
    return compileStringTerm(c.left, begin, op) && compileStringTerm(c.right, right, end);
}

bool runStringTerm(Kestrun& k, StringTerm& t, StringValue& value, bool intoResult) {
    StringValue source{nullptr, 0};
    if (t.kind == Kind::Literal || (t.kind != Kind::Variable && t.kind != Kind::Chr && t.textIsLiteral)) {
        source = {t.literal, t.literalLength};
    } else if (t.kind != Kind::Chr && !readSingleString(k, t, source)) {
        return false;
    }
    if (t.kind == Kind::Literal || t.kind == Kind::Variable) {
        value = source;
        return true;
    }

    auto give = [&](const char* text, std::size_t n) {
        return intoResult ? storeResult(k, text, n, value) : viewResult(k, text, n, value);
    };
    std::int32_t first, second = -1;
    if (!integerArgument(k, t.numbers[0], first)) return false;
    if (t.numberCount == 2 && !integerArgument(k, t.numbers[1], second)) return false;
    switch (t.kind) {
        case Kind::Chr: {
            // The character lives in the term, which has no literal of its own.
            t.literal[0] = static_cast<char>(first & 0xFF);
            return give(t.literal, t.literal[0] ? 1 : 0);
        }
        case Kind::Mid: {
            // A start below 1 or a negative length is the handler's error.
            if (first < 1 || (t.numberCount == 2 && second < 0)) return false;
            std::size_t from = static_cast<std::size_t>(first) - 1;
            if (from > source.length) from = source.length;
            std::size_t n = source.length - from;
            if (t.numberCount == 2 && static_cast<std::size_t>(second) < n) n = static_cast<std::size_t>(second);
            return give(source.text + from, n);
        }
        case Kind::Left:
        case Kind::Right: {
            if (first < 0) return false;
            const std::size_t n = static_cast<std::size_t>(first) < source.length ? static_cast<std::size_t>(first)
                                                                                   : source.length;
            const std::size_t from = t.kind == Kind::Left ? 0 : source.length - n;
            return give(source.text + from, n);
        }
        default:
            return false;
    }
}

bool runStringComparison(Kestrun& k, StringComparison& c, double& result) {
    StringValue a, b;
    if (!runStringTerm(k, c.left, a)) return false;
    // A function on the right overwrites the left one's result in SYSTEM_STRING0.
    char kept[256];
    const bool bothResults = c.left.kind > Kind::Variable && c.right.kind > Kind::Variable;
    if (bothResults) {
        if (a.length > sizeof kept) return false;
        std::memcpy(kept, a.text, a.length);
        a.text = kept;
    }
    if (!runStringTerm(k, c.right, b)) return false;
    result = orderHolds(c.op, compareTexts(a.text, a.length, b.text, b.length)) ? 1 : 0;
    return true;
}

}  // namespace kestrun
