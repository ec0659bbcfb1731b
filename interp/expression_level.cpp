// One level of an expression: the text between a "(" and its ")" (or the whole text). It is read
// into at most 15 operands and 14 operators, names next to an operator are resolved, and the
// operands are combined by precedence into one result per comma-separated segment.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "expression_internal.h"
#include "numeric.h"
#include "text_util.h"

namespace kestrun {

namespace {

using Value = Kestrun::ExpressionValue;

}  // namespace

int operatorLevel(unsigned char op) {
    switch (op) {
        case '^': return 5;
        case '*': case '/': case '%': case kOpExclusiveOr: return 4;
        case '+': case '-': return 3;
        case '=': case '~': case '<': case '>': case kOpNotEqual: case kOpLessEqual: case kOpGreaterEqual: return 2;
        case '&': case '|': return 1;
        case ',': return 0;
        default: return -1;
    }
}

namespace {

// Punctuation of the C locale.
bool isPunctuation(unsigned char c) {
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

// Characters that end a name outside brackets (a ")" ends it as well).
bool endsName(unsigned char c) {
    return isMarker(c) || (c != '\0' && std::strchr("+-*/&|^=~<>,%", c) != nullptr);
}

bool isHexDigit(unsigned char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

int hexValue(unsigned char c) {
    if (isDigit(c)) return c - '0';
    return (c | 0x20) - 'a' + 10;
}

}  // namespace

double readHex(const char*& p) {
    std::uint64_t v = 0;
    while (isHexDigit(static_cast<unsigned char>(*p))) {
        v = v * 16 + static_cast<std::uint64_t>(hexValue(static_cast<unsigned char>(*p)));
        if (v > 0xFFFFFFFFu) v = 0xFFFFFFFFu;
        ++p;
    }
    return static_cast<double>(v);
}

double readDecimal(const char*& p) {
    std::uint64_t v = 0;
    while (isDigit(static_cast<unsigned char>(*p))) {
        if (v <= (static_cast<std::uint64_t>(INT64_MAX) - 9) / 10) v = v * 10 + static_cast<std::uint64_t>(*p - '0');
        else v = static_cast<std::uint64_t>(INT64_MAX);
        ++p;
    }
    return static_cast<double>(static_cast<std::int64_t>(v));
}

bool orderHolds(unsigned char op, int order) {
    switch (op) {
        case '=': return order == 0;
        case '~': case kOpNotEqual: return order != 0;
        case '<': return order < 0;
        case '>': return order > 0;
        case kOpLessEqual: return order <= 0;
        case kOpGreaterEqual: return order >= 0;
        default: return false;
    }
}

int compareTexts(const char* a, std::size_t aLength, const char* b, std::size_t bLength) {
    const int c = std::memcmp(a, b, aLength < bLength ? aLength : bLength);
    if (c != 0) return c;
    return aLength < bLength ? -1 : (aLength > bLength ? 1 : 0);
}

namespace {

Value numberValue(double d) {
    Value v{};
    v.kind = ValueKind::Number;
    v.number = d;
    return v;
}

}  // namespace

namespace {

// Applies op to left and right, leaving the result in left. Numbers: arithmetic, comparisons
// (1 or 0) and the integer operators on values truncated to 64 bits. Two strings: "+" appends and
// comparisons compare; a string with a number, or a string with any other operator, is error 1.
// Division and remainder by zero are error 8. Returns 0 or the error code.
int applyOperator(Kestrun::ExpressionContext& cx, unsigned char op, Value& left, const Value& right) {
    const bool leftString = left.kind == ValueKind::String;
    const bool rightString = right.kind == ValueKind::String;
    if (leftString || rightString) {
        if (!leftString || !rightString) return 1;
        if (op == '+') {
            std::uint32_t offset;
            const std::size_t length = static_cast<std::size_t>(left.length) + right.length;
            if (!cx.reserveText(length, offset)) return 2;
            std::memmove(cx.pool + offset, cx.pool + left.offset, left.length);
            std::memmove(cx.pool + offset + left.length, cx.pool + right.offset, right.length);
            left.offset = offset;
            left.length = static_cast<std::uint32_t>(length);
            return 0;
        }
        if (operatorLevel(op) != 2) return 1;
        const int c = compareTexts(cx.textOf(left), left.length, cx.textOf(right), right.length);
        left = numberValue(orderHolds(op, c) ? 1 : 0);
        return 0;
    }

    double r = 0;
    const int code = applyNumericOperator(op, left.number, right.number, r);
    if (code) return code;
    left = numberValue(r);
    return 0;
}

}  // namespace

int applyNumericOperator(unsigned char op, double a, double b, double& r) {
    switch (op) {
        case '^': r = std::pow(a, b); break;
        case '*': r = a * b; break;
        case '/':
            if (b == 0) return 8;
            r = a / b;
            break;
        case '%': {
            const std::int64_t x = truncToInt64(a);
            const std::int64_t y = truncToInt64(b);
            if (y == 0) return 8;
            // The lowest 64-bit value divided by -1 overflows; its remainder is 0.
            r = y == -1 ? 0.0 : static_cast<double>(x % y);
            break;
        }
        case kOpExclusiveOr: {
            const std::uint64_t x = static_cast<std::uint64_t>(truncToInt64(a)) ^ static_cast<std::uint64_t>(truncToInt64(b));
            r = static_cast<std::int32_t>(static_cast<std::uint32_t>(x));
            break;
        }
        case '+': r = a + b; break;
        case '-': r = a - b; break;
        case '=': r = a == b; break;
        case '~': case kOpNotEqual: r = a != b; break;
        case '<': r = a < b; break;
        case '>': r = a > b; break;
        case kOpLessEqual: r = a <= b; break;
        case kOpGreaterEqual: r = a >= b; break;
        case '&': r = static_cast<double>(truncToInt64(a) & truncToInt64(b)); break;
        case '|': r = static_cast<double>(truncToInt64(a) | truncToInt64(b)); break;
        default: return 1;
    }
    return 0;
}

// Reads the level at start into tokens: a leading "(" is skipped and the level runs to its ")"
// (missing: error 18) or, for the whole text, to its end (a stray ")" is error 18). Operands are
// string literals, constant tokens, "@" names, markers, names (a name directly followed by
// markers is a function call), numbers (decimal, decimal with a fraction, &H and 0x
// hexadecimal); a "-" before an operand negates it. A fault in the text becomes a Fail token at
// the place where it was met, so that the operands before it still run, in order, before the
// level fails.
void scanLevel(char* start, LevelScan& scan) {
    scan.count = 0;
    const bool parenthesised = *start == '(';
    char* p = parenthesised ? start + 1 : start;
    int operandCount = 0;
    int operatorCount = 0;
    bool expectOperand = true;
    bool negate = false;

    auto push = [&scan](const LevelToken& t) { scan.tokens[scan.count++] = t; };
    auto fail = [&](std::uint8_t code) {
        LevelToken t{};
        t.kind = LevelToken::Kind::Fail;
        t.code = code;
        push(t);
        scan.end = p;
    };

    for (;;) {
        p = skipBlanks(p);
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\0' || c == ')') break;

        const bool startsOperand = c == '"' || c == 0xFE || c == '@' || (c >= kMarkNumber && c <= kMarkName) ||
                                   isLetter(c) || c == 0xFF || c == '#' || isDigit(c) ||
                                   (expectOperand && (c == '.' || (c == '&' && (p[1] == 'H' || p[1] == 'h'))));
        if (!startsOperand) {
            if (expectOperand) {
                if (c == '-') negate = !negate;
                ++p;  // anything else in an operand position ("+" included) is skipped
                continue;
            }
            if (!isPunctuation(c)) {
                ++p;
                continue;
            }
            unsigned char op = c;
            if (c == '<' && p[1] == '=') op = kOpLessEqual;
            else if (c == '<' && p[1] == '>') op = kOpNotEqual;
            else if (c == '>' && p[1] == '=') op = kOpGreaterEqual;
            else if (c == '|' && p[1] == '|') op = kOpExclusiveOr;
            p += op == c ? 1 : 2;
            if (operatorCount >= kLevelOperators) return fail(16);
            LevelToken t{};
            t.kind = LevelToken::Kind::Operator;
            t.code = op;
            push(t);
            ++operatorCount;
            expectOperand = true;
            continue;
        }

        // Two values with no operator between them.
        if (!expectOperand) return fail(1);
        if (operandCount >= kLevelOperands) return fail(16);

        LevelToken t{};
        t.negate = negate;
        if (c == '"') {
            char* close = std::strchr(p + 1, '"');
            if (!close) return fail(1);
            t.kind = LevelToken::Kind::String;
            t.text = p + 1;
            t.length = static_cast<std::uint32_t>(close - p - 1);
            p = close + 1;
        } else if (c == 0xFE) {
            const unsigned char k1 = static_cast<unsigned char>(p[1]);
            const unsigned char k2 = k1 ? static_cast<unsigned char>(p[2]) : 0;
            const int index = (k1 & 0x1F) * 16 + (k2 - 0xE0);
            if (k1 < 0xE0 || k2 < 0xE0 || k2 > 0xEF || index >= kConstantCount) return fail(1);
            t.kind = LevelToken::Kind::Constant;
            t.index = static_cast<std::uint16_t>(index);
            p += 3;
        } else if (c == '@') {
            const char* name = p + 1;
            const char* q = name;
            while (isLetter(static_cast<unsigned char>(*q)) || isDigit(static_cast<unsigned char>(*q)) || *q == '_') ++q;
            t.kind = LevelToken::Kind::Symbol;
            t.text = name;
            t.length = static_cast<std::uint32_t>(q - name);
            p = const_cast<char*>(q);
        } else if (c >= kMarkNumber && c <= kMarkName) {
            // A marker byte that ends the text has no value number after it: no value is made
            // of it (1), and nothing is read past the end.
            if (p[1] == '\0') return fail(1);
            t.kind = LevelToken::Kind::Marker;
            t.code = c;
            t.index = static_cast<unsigned char>(p[1]);
            p += 2;
        } else if (isLetter(c) || c == 0xFF || c == '#') {
            // A name runs to an operator, a marker or a ")" outside brackets.
            char* q = p;
            int brackets = 0;
            for (;; ++q) {
                const unsigned char d = static_cast<unsigned char>(*q);
                if (d == '\0') break;
                if (d == 0xFF && q == p && q[1] && q[2]) {
                    q += 2;  // the two code bytes of a function token
                    continue;
                }
                if (d == '[') ++brackets;
                else if (d == ']') { if (brackets > 0) --brackets; }
                else if (brackets == 0 && (d == ')' || endsName(d))) break;
            }
            char* end = q;
            while (end > p && isBlank(static_cast<unsigned char>(end[-1]))) --end;
            t.text = p;
            t.length = static_cast<std::uint32_t>(end - p);
            if (isMarker(static_cast<unsigned char>(*q))) {
                t.kind = LevelToken::Kind::Call;
                t.markers = q;
                while (isMarker(static_cast<unsigned char>(*q))) {
                    if (q[1] == '\0') return fail(1);  // a marker cut off by the end of the text
                    q += 2;
                }
                t.markerCount = static_cast<std::uint16_t>((q - t.markers) / 2);
            } else {
                t.kind = LevelToken::Kind::Name;
            }
            p = q;
        } else if (c == '&' || (c == '0' && (p[1] == 'x' || p[1] == 'X'))) {
            const char* q = p + 2;
            t.kind = LevelToken::Kind::Number;
            t.number = readHex(q);
            p = const_cast<char*>(q);
        } else {
            // A digit or ".": a fraction makes it a floating literal, else a 64-bit integer.
            const char* q = p;
            while (isDigit(static_cast<unsigned char>(*q))) ++q;
            t.kind = LevelToken::Kind::Number;
            if (*q == '.') {
                char* after = nullptr;
                t.number = std::strtod(p, &after);
                if (after == p) {  // a lone "."
                    ++p;
                    continue;
                }
                p = after;
            } else {
                q = p;
                t.number = readDecimal(q);
                p = const_cast<char*>(q);
            }
        }
        negate = false;
        push(t);
        ++operandCount;
        expectOperand = false;
    }

    scan.end = p;
    if (parenthesised ? *p != ')' : *p != '\0') return fail(18);
    if (operatorCount > 0 && expectOperand) return fail(1);  // an operator with nothing after it
}

bool Kestrun::evaluateLevel(ExpressionContext& cx, char* start, ExpressionLevel& level) {
    LevelScan scan;
    scanLevel(start, scan);
    level.end = scan.end;
    return runLevel(cx, scan.tokens, scan.count, level, nullptr);
}

// Runs the tokens of one level in order into level: each operand is read (strings and names into
// the context's pool, markers from the values of evaluated levels, calls run here), a Fail token
// fails there. Then every name in a segment that holds an operator is resolved and each
// comma-separated segment is combined by precedence (all operators left associative). markers,
// when given, translates the markers of a compiled text into the values of this evaluation; names
// with a binding are resolved through it when it designates a plain numeric variable. False with
// errorCode set on failure.
bool Kestrun::runLevel(ExpressionContext& cx, const LevelToken* tokens, int count, ExpressionLevel& level,
                       const MarkerMap* markers) {
    level.resultCount = 0;
    Value operands[kLevelOperands];
    const LevelToken* operandTokens[kLevelOperands];
    unsigned char operators[kLevelOperators];
    int operandCount = 0;
    int operatorCount = 0;

    auto fail = [this](std::uint8_t code) {
        errorCode = code;
        return false;
    };

    for (int i = 0; i < count; ++i) {
        const LevelToken& t = tokens[i];
        Value v{};
        v.kind = ValueKind::Number;
        switch (t.kind) {
            case LevelToken::Kind::Operator:
                operators[operatorCount++] = t.code;
                continue;
            case LevelToken::Kind::Fail:
                return fail(t.code);
            case LevelToken::Kind::Number:
                v.number = t.number;
                break;
            case LevelToken::Kind::String:
                if (!cx.storeText(t.text, t.length, v, ValueKind::String)) return fail(2);
                break;
            case LevelToken::Kind::Constant:
                v.number = constants[t.index];
                break;
            case LevelToken::Kind::Symbol: {
                std::int32_t symbol;
                if (!symbols.find(t.text, t.length, symbol)) return fail(24);
                v.number = static_cast<std::uint32_t>(symbol);
                break;
            }
            case LevelToken::Kind::Marker: {
                unsigned char kind = t.code;
                int n = t.index;
                if (markers) {
                    kind = markers->kind[n];
                    n = markers->index[n];
                }
                if (kind == kMarkNumber) {
                    if (n < 1 || n > cx.numberCount) return fail(1);
                    v.number = cx.numbers[n - 1];
                } else {
                    if (n < 1 || n > cx.textCount) return fail(1);
                    v = cx.texts[n - 1];
                }
                break;
            }
            case LevelToken::Kind::Call: {
                if (!cx.statement && !(cx.statement = newStatement(kMaxArgs))) return fail(2);
                const char* markerText = t.markers;
                char translated[2 * kMaxMarkers + 1];
                if (markers) {
                    // The markers of the evaluated argument levels, as this evaluation placed them.
                    for (int m = 0; m < t.markerCount; ++m) {
                        const unsigned char kind = static_cast<unsigned char>(t.markers[2 * m]);
                        const unsigned char n = static_cast<unsigned char>(t.markers[2 * m + 1]);
                        translated[2 * m] = static_cast<char>(kind == kMarkEmpty ? kMarkEmpty : markers->kind[n]);
                        translated[2 * m + 1] = static_cast<char>(kind == kMarkEmpty ? 1 : markers->index[n]);
                    }
                    translated[2 * t.markerCount] = '\0';
                    markerText = translated;
                }
                const DirectCall direct = callDirectly(cx, t.text, t.length, markerText, t.binding, v);
                if (direct == DirectCall::Failed) return false;
                if (direct == DirectCall::Ran) break;
                if (!buildCallStatement(cx, t.text, t.length, markerText, cx.statement)) return false;
                if (!runCallStatement(cx, cx.statement, v)) return false;
                break;
            }
            case LevelToken::Kind::Name:
                if (!cx.storeText(t.text, t.length, v, ValueKind::Name)) return fail(2);
                break;
        }
        if (t.negate) v.negated = !v.negated;
        operandTokens[operandCount] = &t;
        operands[operandCount++] = v;
    }

    // Each comma-separated segment: a single operand stays as it is (a name stays a name, to become
    // a variable argument of a call); a segment with operators has its names resolved and is
    // combined by precedence, one binding level after the other, left to right.
    int first = 0;
    for (int i = 0; i <= operatorCount && operandCount > 0; ++i) {
        if (i < operatorCount && operators[i] != ',') continue;
        const int last = i;  // operands first..last, operators first..last-1
        Value* segment = operands + first;
        int segmentOperands = last - first + 1;
        unsigned char ops[kLevelOperators];
        for (int j = 0; j < segmentOperands - 1; ++j) {
            ops[j] = operators[first + j];
            if (operatorLevel(ops[j]) < 1) return fail(1);
        }
        for (int j = 0; j < segmentOperands; ++j) {
            Value& operand = segment[j];
            if (operand.kind == ValueKind::Name && segmentOperands > 1) {
                NameBinding* binding = operandTokens[first + j]->binding;
                if (!(binding && resolveBoundName(*binding, operandTokens[first + j]->text, operand)) &&
                    !resolveNameValue(cx, operand))
                    return false;
            }
            if (operand.kind == ValueKind::Number && operand.negated) {
                operand.number = -operand.number;
                operand.negated = false;
            }
            if (operand.kind == ValueKind::String) operand.negated = false;
        }
        for (int bind = 5; bind >= 1 && segmentOperands > 1; --bind) {
            for (int j = 0; j < segmentOperands - 1;) {
                if (operatorLevel(ops[j]) != bind) {
                    ++j;
                    continue;
                }
                const int code = applyOperator(cx, ops[j], segment[j], segment[j + 1]);
                if (code) return fail(static_cast<std::uint8_t>(code));
                for (int k = j + 1; k < segmentOperands - 1; ++k) {
                    segment[k] = segment[k + 1];
                    ops[k - 1] = ops[k];
                }
                --segmentOperands;
            }
        }
        level.results[level.resultCount++] = segment[0];
        first = i + 1;
    }
    return true;
}

bool Kestrun::resolveBoundName(NameBinding& binding, const char* text, ExpressionValue& value) {
    refreshBinding(binding, text);
    const Variable* v = binding.variable;
    if (binding.open || !readsAsNumber(v)) return false;
    value.kind = ValueKind::Number;
    value.number = value.negated ? -numberOfVariable(v) : numberOfVariable(v);
    value.negated = false;
    return true;
}

}  // namespace kestrun
