// The compiler of simple expression texts into postfix form, the cache that keeps the forms, and
// their evaluation (compiled_expressions.h).
#include "compiled_expressions.h"

#include <cstdlib>
#include <cstring>

#include "expression_internal.h"
#include "text_util.h"

namespace kestrun {

namespace {

using Cache = CompiledExpressionCache;

// Most parenthesised groups in a compiled text: well inside the evaluator's room for the values of
// evaluated groups, so a compiled text never meets that limit.
constexpr int kGroupsMax = 20;
// Longest variable name.
constexpr std::size_t kNameMax = 30;

// Reads one text into the postfix form of an entry. It accepts exactly the texts whose reading by
// the evaluator (expression_level.cpp) cannot depend on anything but the values of their names
// and constants, and whose levels stay inside the evaluator's limits; for any other text it gives
// false and the text is left to the evaluator.
class Compiler {
public:
    explicit Compiler(Cache::Entry& entry) : e(entry), p(entry.text) {}

    bool compile() { return level(false) && *p == '\0'; }

private:
    bool emit(Cache::Op op, std::uint8_t operatorCode = 0, std::uint16_t index = 0, double number = 0) {
        if (e.codeLength >= Cache::kCodeMax) return false;
        e.code[e.codeLength++] = Cache::Instruction{op, operatorCode, index, number};
        return true;
    }

    // One level: operands and operators up to the end of the text, or (inner) up to the ")" that
    // closes it, which is consumed. Operators bind by their level, left to right within a level,
    // as the evaluator combines them.
    bool level(bool inner) {
        unsigned char pending[kLevelOperators];
        int pendingCount = 0, operands = 0, operators = 0;
        for (;;) {
            // Signs before an operand: each "-" negates, "+" is skipped.
            bool negate = false;
            for (;; ++p) {
                p = skipBlanks(p);
                if (*p == '-') negate = !negate;
                else if (*p != '+') break;
            }
            if (++operands > kLevelOperands) return false;
            if (!operand(negate)) return false;

            p = skipBlanks(p);
            if (*p == '\0') {
                if (inner) return false;
                break;
            }
            if (*p == ')') {
                if (!inner) return false;
                ++p;
                break;
            }
            unsigned char op = 0;
            if (!readOperator(op) || ++operators > kLevelOperators) return false;
            while (pendingCount > 0 && operatorLevel(pending[pendingCount - 1]) >= operatorLevel(op))
                if (!emit(Cache::Op::Operator, pending[--pendingCount])) return false;
            pending[pendingCount++] = op;
        }
        while (pendingCount > 0)
            if (!emit(Cache::Op::Operator, pending[--pendingCount])) return false;
        return true;
    }

    // The binary operators (the evaluator's two-character ones as one code).
    bool readOperator(unsigned char& op) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (!c || !std::strchr("^*/%+-=~<>&|", c)) return false;
        op = c;
        if (c == '<' && p[1] == '=') op = kOpLessEqual;
        else if (c == '<' && p[1] == '>') op = kOpNotEqual;
        else if (c == '>' && p[1] == '=') op = kOpGreaterEqual;
        else if (c == '|' && p[1] == '|') op = kOpExclusiveOr;
        p += op == c ? 1 : 2;
        return true;
    }

    bool operand(bool negate) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '(') {
            if (++groups > kGroupsMax) return false;
            ++p;
            if (!level(true)) return false;
            return !negate || emit(Cache::Op::Negate);
        }
        if (c == 0xFE) {
            const unsigned char k1 = static_cast<unsigned char>(p[1]);
            const unsigned char k2 = k1 ? static_cast<unsigned char>(p[2]) : 0;
            const int index = (k1 & 0x1F) * 16 + (k2 - 0xE0);
            if (k1 < 0xE0 || k2 < 0xE0 || k2 > 0xEF || index >= kConstantCount) return false;
            p += 3;
            if (!emit(Cache::Op::Constant, 0, static_cast<std::uint16_t>(index))) return false;
            return !negate || emit(Cache::Op::Negate);
        }
        if (isLetter(c)) {
            const char* start = p;
            while (isNameCharacter(static_cast<unsigned char>(*p))) ++p;
            if (static_cast<std::size_t>(p - start) > kNameMax || e.nameCount >= Cache::kNamesMax) return false;
            if (*p == '[') {
                // One element per text: the evaluator addresses elements in an order of its own,
                // which the array's addressed element shows afterwards.
                if (sawElement) return false;
                sawElement = true;
                const char* index = ++p;
                while (isNameCharacter(static_cast<unsigned char>(*p))) ++p;
                if (p == index || *p != ']') return false;
                ++p;
            }
            const std::size_t length = static_cast<std::size_t>(p - start);
            if (!prepareBinding(e.names[e.nameCount], start, length, static_cast<std::size_t>(start - e.text)))
                return false;
            if (!emit(Cache::Op::Name, 0, e.nameCount++)) return false;
            return !negate || emit(Cache::Op::Negate);
        }
        // Number literals, read as the evaluator reads them.
        double value;
        if ((c == '&' && (p[1] == 'H' || p[1] == 'h')) || (c == '0' && (p[1] == 'x' || p[1] == 'X'))) {
            const char* q = p + 2;
            value = readHex(q);
            p = q;
        } else if (isDigit(c) || c == '.') {
            const char* q = p;
            while (isDigit(static_cast<unsigned char>(*q))) ++q;
            if (*q == '.') {
                char* after = nullptr;
                value = std::strtod(p, &after);
                if (after == p) return false;  // a lone "."
                p = after;
            } else {
                q = p;
                value = readDecimal(q);
                p = q;
            }
        } else {
            return false;
        }
        return emit(Cache::Op::Number, 0, 0, negate ? -value : value);
    }

    Cache::Entry& e;
    const char* p;
    int groups = 0;
    bool sawElement = false;
};

}  // namespace

CompiledExpressionCache::~CompiledExpressionCache() { std::free(entries); }

CompiledExpressionCache::Entry* CompiledExpressionCache::entryFor(const char* text, std::size_t length,
                                                                   std::uint32_t hash) {
    if (!entries && !(entries = static_cast<Entry*>(std::calloc(kEntries, sizeof(Entry))))) return nullptr;
    Entry& e = entries[hash & (kEntries - 1)];
    if (e.form != Form::Empty && e.length == length && std::memcmp(e.text, text, length) == 0) return &e;
    e.form = compileExpression(e, text, length) ? Form::Compiled : Form::TextOnly;
    return &e;
}

bool prepareBinding(NameBinding& b, const char* name, std::size_t length, std::size_t offset) {
    if (length == 0 || length > 255 || offset > 255 || !isLetter(static_cast<unsigned char>(name[0]))) return false;
    const char* open = static_cast<const char*>(std::memchr(name, '[', length));
    const std::size_t nameLength = open ? static_cast<std::size_t>(open - name) : length;
    if (nameLength > kNameMax) return false;
    for (std::size_t i = 0; i < nameLength; ++i)
        if (!isNameCharacter(static_cast<unsigned char>(name[i]))) return false;
    b = NameBinding{};
    b.offset = static_cast<std::uint8_t>(offset);
    b.length = static_cast<std::uint8_t>(length);
    if (!open) return true;

    // The index, read as the general lookup reads a plain one: digits with automatic base, or a
    // plain name.
    const char* index = open + 1;
    const char* end = name + length;
    if (nameLength == 0 || end - index < 2 || end[-1] != ']') return false;
    const std::size_t indexLength = static_cast<std::size_t>(end - 1 - index);
    b.open = static_cast<std::uint8_t>(nameLength);
    b.indexIsNumber = isDigit(static_cast<unsigned char>(index[0]));
    for (std::size_t i = 0; i < indexLength; ++i) {
        const unsigned char c = static_cast<unsigned char>(index[i]);
        if (b.indexIsNumber ? !isDigit(c) : !isNameCharacter(c)) return false;
    }
    if (b.indexIsNumber) {
        char number[24];
        if (indexLength >= sizeof number) return false;
        std::memcpy(number, index, indexLength);
        number[indexLength] = '\0';
        b.indexNumber = std::strtoll(number, nullptr, 0);
    }
    return true;
}

void Kestrun::lookUpBinding(NameBinding& b, const char* text) {
    const std::uint64_t generation = variableLookups.generation;
    const char* name = text + b.offset;
    const std::size_t nameLength = b.open ? b.open : b.length;
    Variable* v = findInChain(&builtinStdout, name, nameLength);
    if (!v && savedGlobals()) v = findInChain(savedGlobals(), name, nameLength);
    b.variable = v;
    b.scopeParameters = nullptr;
    b.scopePosition = 0;
    if (v && !b.open && scopeShapeKnown()) {
        // Where in the current scope the name was found, or that it was found outside it.
        int position = 1;
        const Variable* p = scopeStart();
        for (; p && p != v; p = p->next) ++position;
        if (!p || position <= 255) {
            b.scopeParameters = scopeShape.parameters;
            b.scopeGlobalGeneration = variableLookups.globalGeneration;
            b.scopePosition = p ? static_cast<std::uint8_t>(position) : 0;
        }
    }
    if (b.open && !b.indexIsNumber) {
        const char* index = name + b.open + 1;
        const std::size_t indexLength = static_cast<std::size_t>(b.length - b.open - 2);
        Variable* n = findInChain(&builtinStdout, index, indexLength);
        if (!n && savedGlobals()) n = findInChain(savedGlobals(), index, indexLength);
        b.indexVariable = n;
    }
    b.generation = generation;
}

std::uint8_t* elementOf(const NameBinding& b) {
    const Variable* array = b.variable;
    if (!array || !array->isArray || array->type == TypeString || !array->base) return nullptr;
    std::int64_t value = b.indexNumber;
    if (!b.indexIsNumber) {
        const Variable* named = b.indexVariable;
        if (!named || named->type != TypeInt || named->isArray || !named->data) return nullptr;
        std::int32_t n;
        std::memcpy(&n, named->data, sizeof n);
        value = n;
    }
    if (value < 0 || value >= static_cast<std::int64_t>(array->dims[0])) return nullptr;
    return array->base + static_cast<std::uint64_t>(value) * kVarTypes[array->type].width;
}

bool compileExpression(CompiledExpressionCache::Entry& e, const char* text, std::size_t length) {
    if (length > CompiledExpressionCache::kTextMax) return false;
    if (e.text != text) std::memcpy(e.text, text, length);
    e.text[length] = '\0';
    e.length = static_cast<std::uint8_t>(length);
    e.codeLength = 0;
    e.nameCount = 0;
    return Compiler(e).compile();
}

bool Kestrun::evaluateCompiled(const char* text, std::size_t length, std::uint32_t hash, double& value) {
    if (length > CompiledExpressionCache::kTextMax) return false;
    CompiledExpressionCache::Entry* e = compiledExpressions.entryFor(text, length, hash);
    if (!e || e->form != CompiledExpressionCache::Form::Compiled) return false;
    return runCompiledExpression(*e, value);
}

bool Kestrun::runCompiledExpression(CompiledExpressionCache::Entry& entry, double& value) {
    CompiledExpressionCache::Entry* const e = &entry;

    // A lone number or plain name, the commonest argument, without the machine.
    if (e->codeLength == 1) {
        const CompiledExpressionCache::Instruction& only = e->code[0];
        if (only.op == CompiledExpressionCache::Op::Number) {
            value = only.number;
            return true;
        }
        if (only.op == CompiledExpressionCache::Op::Name && !e->names[only.index].open) {
            NameBinding& b = e->names[only.index];
            refreshBinding(b, e->text);
            const Variable* v = b.variable;
            if (!readsAsNumber(v)) return false;
            value = numberOfVariable(v);
            return true;
        }
    }

    // Every name must be a plain numeric variable: its value is read with no side effect. The
    // element of an indexed name is located here and addressed only once the value is known, as
    // the evaluator leaves it addressed; a text left to the evaluator addresses nothing here.
    Variable* array = nullptr;
    std::uint8_t* element = nullptr;
    for (int i = 0; i < e->nameCount; ++i) {
        NameBinding& b = e->names[i];
        refreshBinding(b, e->text);
        if (b.open) {
            if (!(element = elementOf(b))) return false;
            array = b.variable;
            continue;
        }
        const Variable* v = b.variable;
        if (!readsAsNumber(v)) return false;
    }

    double stack[CompiledExpressionCache::kCodeMax];
    int top = 0;
    for (int i = 0; i < e->codeLength; ++i) {
        const CompiledExpressionCache::Instruction& in = e->code[i];
        switch (in.op) {
            case CompiledExpressionCache::Op::Number: stack[top++] = in.number; break;
            case CompiledExpressionCache::Op::Constant: stack[top++] = constants[in.index]; break;
            case CompiledExpressionCache::Op::Name: {
                const NameBinding& b = e->names[in.index];
                stack[top++] = b.open ? numberAt(array->type, element) : numberOfVariable(b.variable);
                break;
            }
            case CompiledExpressionCache::Op::Negate: stack[top - 1] = -stack[top - 1]; break;
            case CompiledExpressionCache::Op::Operator: {
                // The commonest operators inline; the rest, and every failure, as the evaluator
                // applies them.
                const double a = stack[top - 2];
                const double b = stack[top - 1];
                double r;
                switch (in.operatorCode) {
                    case '+': r = a + b; break;
                    case '-': r = a - b; break;
                    case '*': r = a * b; break;
                    case '<': r = a < b; break;
                    case '>': r = a > b; break;
                    case '=': r = a == b; break;
                    case '%':
                        // Both within 32 bits: the remainder of the truncated values, as the
                        // evaluator's 64-bit one gives it.
                        if (a > -2147483648.0 && a < 2147483648.0 && b > -2147483648.0 && b < 2147483648.0) {
                            const std::int32_t x = static_cast<std::int32_t>(a);
                            const std::int32_t y = static_cast<std::int32_t>(b);
                            if (y != 0) {
                                r = y == -1 ? 0.0 : static_cast<double>(x % y);
                                break;
                            }
                        }
                        r = 0;
                        if (applyNumericOperator(in.operatorCode, a, b, r) != 0) return false;
                        break;
                    default:
                        r = 0;
                        if (applyNumericOperator(in.operatorCode, a, b, r) != 0) return false;
                        break;
                }
                stack[--top - 1] = r;
                break;
            }
        }
    }
    if (array) array->data = element;
    value = stack[0];
    return true;
}

}  // namespace kestrun
