// The compiler of simple expression texts into postfix form, the cache that keeps the forms, and
// their evaluation (compiled_expressions.h).
#include "compiled_expressions.h"

#include <cstdlib>
#include <cstring>

#include "compiled_run.h"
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
    Compiler(Cache::Entry& entry, bool withCalls) : e(entry), p(entry.text), calls(withCalls) {}

    bool compile() { return level(End::Text) && *p == '\0'; }

private:
    bool emit(Cache::Op op, std::uint8_t operatorCode = 0, std::uint16_t index = 0, double number = 0) {
        if (e.codeLength >= Cache::kCodeMax) return false;
        e.code[e.codeLength++] = Cache::Instruction{op, operatorCode, index, number};
        return true;
    }

    // The operands and operators the evaluator counts in one of its levels. The arguments of a
    // call are one level to it, their commas counted as operators.
    struct LevelCount {
        int operands = 0;
        int operators = 0;
    };
    // Where a level ends: at the end of the text; at the ")" that closes a group; or at the ","
    // or ")" that ends one argument of a call (more tells which). The closing character is
    // consumed.
    enum class End { Text, Group, Argument };

    bool level(End end) {
        LevelCount count;
        bool more = false;
        return level(end, count, more);
    }

    // One level: operands and operators up to where it ends. Operators bind by their level, left
    // to right within a level, as the evaluator combines them.
    bool level(End end, LevelCount& count, bool& more) {
        unsigned char pending[kLevelOperators];
        int pendingCount = 0;
        for (;;) {
            // Signs before an operand: each "-" negates, "+" is skipped.
            bool negate = false;
            for (;; ++p) {
                p = skipBlanks(p);
                if (*p == '-') negate = !negate;
                else if (*p != '+') break;
            }
            if (++count.operands > kLevelOperands) return false;
            if (!operand(negate)) return false;

            p = skipBlanks(p);
            if (*p == '\0') {
                if (end != End::Text) return false;
                break;
            }
            if (*p == ')' || (*p == ',' && end == End::Argument)) {
                if (end == End::Text) return false;
                more = *p == ',';
                if (more && ++count.operators > kLevelOperators) return false;
                ++p;
                break;
            }
            unsigned char op = 0;
            if (!readOperator(op) || ++count.operators > kLevelOperators) return false;
            while (pendingCount > 0 && operatorLevel(pending[pendingCount - 1]) >= operatorLevel(op))
                if (!emit(Cache::Op::Operator, pending[--pendingCount])) return false;
            pending[pendingCount++] = op;
        }
        while (pendingCount > 0)
            if (!emit(Cache::Op::Operator, pending[--pendingCount])) return false;
        return true;
    }

    // The arguments of a call of name binding index, after its "(": one level to the evaluator,
    // each argument a number it computes. Calls are taken only at the top level of the text and
    // with no sign: there the evaluator makes them left to right, after every argument is
    // computed, as the compiled form does. An argument that is a lone name (signed or not) is a
    // name to the evaluator, not a number, and is not taken.
    bool call(bool negate, std::uint16_t index) {
        if (negate || nesting > 0) return false;
        ++nesting;
        LevelCount count;
        int arguments = 0;
        for (bool more = true; more;) {
            const int start = e.codeLength;
            if (!level(End::Argument, count, more)) return false;
            const int length = e.codeLength - start;
            if (e.code[start].op == Cache::Op::Name &&
                (length == 1 || (length == 2 && e.code[start + 1].op == Cache::Op::Negate)))
                return false;
            ++arguments;
        }
        --nesting;
        // The evaluator keeps the arguments' group and each value it computes.
        groups += 2 + arguments;
        if (arguments >= kMaxArgs || groups > kGroupsMax) return false;
        return emit(Cache::Op::Call, static_cast<std::uint8_t>(arguments), index);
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
            ++nesting;
            if (!level(End::Group)) return false;
            --nesting;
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
            const bool element = *p == '[';
            if (element) {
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
            if (calls && !element && *p == '(') {
                ++p;
                return call(negate, e.nameCount++);
            }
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
    const bool calls;  // calls of subroutines by plain name are compiled (Op::Call)
    int groups = 0;
    int nesting = 0;  // groups and argument lists open around the current operand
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

namespace {

// Turns the postfix code of e into its step form (Entry::steps): each value the code pushes gets
// a slot of its own, each operator and sign a step that writes a new slot. False when the code
// holds a call, which has no step form.
bool buildSteps(Cache::Entry& e) {
    e.constantCount = 0;
    e.numberCount = 0;
    e.stepCount = 0;
    for (int i = 0; i < e.codeLength; ++i) {
        if (e.code[i].op == Cache::Op::Call) return false;
        if (e.code[i].op == Cache::Op::Constant) e.constantIndex[e.constantCount++] = e.code[i].index;
        if (e.code[i].op == Cache::Op::Number) e.numbers[e.numberCount++] = e.code[i].number;
    }
    int nextConstant = e.nameCount;
    int nextNumber = nextConstant + e.constantCount;
    int nextResult = nextNumber + e.numberCount;
    std::uint8_t stack[Cache::kCodeMax];
    int top = 0;
    for (int i = 0; i < e.codeLength; ++i) {
        const Cache::Instruction& in = e.code[i];
        switch (in.op) {
            case Cache::Op::Name: stack[top++] = static_cast<std::uint8_t>(in.index); break;
            case Cache::Op::Constant: stack[top++] = static_cast<std::uint8_t>(nextConstant++); break;
            case Cache::Op::Number: stack[top++] = static_cast<std::uint8_t>(nextNumber++); break;
            case Cache::Op::Negate: {
                if (top < 1) return false;
                const std::uint8_t a = stack[top - 1];
                e.steps[e.stepCount++] = Cache::Step{Cache::kNegateStep, a, a, static_cast<std::uint8_t>(nextResult)};
                stack[top - 1] = static_cast<std::uint8_t>(nextResult++);
                break;
            }
            case Cache::Op::Operator: {
                if (top < 2) return false;
                const std::uint8_t a = stack[top - 2], b = stack[top - 1];
                e.steps[e.stepCount++] = Cache::Step{in.operatorCode, a, b, static_cast<std::uint8_t>(nextResult)};
                stack[--top - 1] = static_cast<std::uint8_t>(nextResult++);
                break;
            }
            case Cache::Op::Call: return false;
        }
    }
    if (top != 1 || nextResult > Cache::kSlotsMax) return false;
    e.resultSlot = stack[0];
    const int firstNumber = e.nameCount + e.constantCount;
    for (int i = 0; i < e.numberCount; ++i) e.frame[firstNumber + i] = e.numbers[i];
    return true;
}

}  // namespace

bool compileExpression(CompiledExpressionCache::Entry& e, const char* text, std::size_t length, bool withCalls) {
    if (length > CompiledExpressionCache::kTextMax) return false;
    if (e.text != text) std::memcpy(e.text, text, length);
    e.text[length] = '\0';
    e.length = static_cast<std::uint8_t>(length);
    e.codeLength = 0;
    e.nameCount = 0;
    e.hasSteps = false;
    if (!Compiler(e, withCalls).compile()) return false;
    e.hasSteps = buildSteps(e);
    return true;
}

bool Kestrun::evaluateCompiled(const char* text, std::size_t length, std::uint32_t hash, double& value) {
    if (length > CompiledExpressionCache::kTextMax) return false;
    CompiledExpressionCache::Entry* e = compiledExpressions.entryFor(text, length, hash);
    if (!e || e->form != CompiledExpressionCache::Form::Compiled) return false;
    return runCompiledExpression(*e, value);
}

}  // namespace kestrun
