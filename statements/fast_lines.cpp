// The direct forms of common lines (fast_lines.h): how a line is worked out into one, and how one
// runs. Every form acts only when the statement's handler would take the same plain path with the
// same outcome; otherwise it changes nothing and the line is parsed and dispatched as usual.
#include "fast_lines.h"

#include <cstdlib>
#include <cstring>

#include "compiled_run.h"
#include "expression_forms.h"
#include "flow_lines.h"
#include "kestrun.h"
#include "numeric.h"
#include "records.h"
#include "text_util.h"
#include "value_conversion.h"

namespace kestrun {

namespace {

using Line = FastLineCache::Line;

// Frees a form and everything it owns.
void releaseLine(Line* l) {
    if (!l) return;
    releaseLine(l->inner);
    std::free(l->stringOperand);
    std::free(l->stringCondition);
    std::free(l);
}


// Binds the target text [begin, end) of l: a plain name or a plain element.
bool setTarget(Line& l, const char* begin, const char* end) {
    const std::size_t length = static_cast<std::size_t>(end - begin);
    if (length == 0 || length >= sizeof l.targetText) return false;
    std::memcpy(l.targetText, begin, length);
    l.targetText[length] = '\0';
    return prepareBinding(l.target, l.targetText, length, 0);
}

// A number literal an assignment takes as it is: digits with at most one "." (so never the
// hexadecimal form that INT64 targets send through the evaluator).
bool readLiteral(Line& l, const char* begin, const char* end) {
    const std::size_t length = static_cast<std::size_t>(end - begin);
    char text[40];
    if (length == 0 || length >= sizeof text) return false;
    int dots = 0;
    for (const char* p = begin; p < end; ++p) {
        if (*p == '.') ++dots;
        else if (!isDigit(static_cast<unsigned char>(*p))) return false;
    }
    if (dots > 1) return false;
    std::memcpy(text, begin, length);
    text[length] = '\0';
    l.literal = true;
    l.literalInteger = static_cast<std::int64_t>(std::strtoull(text, nullptr, 0));
    l.literalReal = std::strtod(text, nullptr);
    l.literalInt64 = std::strtoll(text, nullptr, 10);
    l.literalUInt64 = static_cast<std::int64_t>(std::strtoull(text, nullptr, 10));
    return true;
}

// The number an assignment stores for a literal into a variable of type.
Number literalNumber(const Line& l, std::uint8_t type) {
    switch (type) {
        case TypeFloat: case TypeDouble: return realNumber(l.literalReal);
        case TypeInt64: return integerNumber(l.literalInt64);
        case TypeUInt64: return integerNumber(l.literalUInt64);
        default: return integerNumber(l.literalInteger);
    }
}

bool compileText(CompiledExpressionCache::Entry& e, const char* begin, const char* end) {
    trimWhite(begin, end);
    const std::size_t length = static_cast<std::size_t>(end - begin);
    // The window token as a whole value is an object, not a number.
    const auto* u = reinterpret_cast<const unsigned char*>(begin);
    if (length >= 3 && u[0] == 0xFE && u[1] == 0xE4 && u[2] == 0xE8) return false;
    return length > 0 && compileExpression(e, begin, length);
}

// Keeps the condition text [begin, end) as the general path evaluates it, for the pure way.
bool keepCondition(Line& l, const char* begin, const char* end) {
    const std::size_t length = static_cast<std::size_t>(end - begin);
    if (length == 0 || length >= sizeof l.conditionText || length > ExpressionForm::kTextMax) return false;
    std::memcpy(l.conditionText, begin, length);
    l.conditionText[length] = '\0';
    l.conditionLength = static_cast<std::uint16_t>(length);
    l.pureCondition = true;
    return true;
}

// The functions a pure condition may call: they read their arguments and write only the result
// variables, so computing them twice leaves everything as computing them once.
bool isPureFunction(const char* token) {
    const auto* u = reinterpret_cast<const unsigned char*>(token);
    if (u[0] != 0xFF || u[1] < 0xE0 || u[2] < 0xE0) return false;
    switch ((u[1] - 0xE0) * 16 + (u[2] - 0xE0)) {
        case 61: case 62: case 63: case 68: case 69: return true;  // MID LEFT RIGHT ASC CHR
        default: return false;
    }
}

// "name = name + operand": a plain name joined with one string operand that has a direct form.
bool learnAppend(Line& l, const char* value, const char* end) {
    if (l.target.open) return false;
    trimWhite(value, end);
    const std::size_t nameLength = std::strlen(l.targetText);
    if (static_cast<std::size_t>(end - value) <= nameLength || std::memcmp(value, l.targetText, nameLength) != 0)
        return false;
    const char* plus = skipBlanks(value + nameLength);
    if (*plus != '+') return false;
    l.stringOperand = compileStringOperand(plus + 1, end);
    return l.stringOperand != nullptr;
}

// "name = function": a plain name given the result of a string function in its direct form.
bool learnStoreString(Line& l, const char* value, const char* end) {
    if (l.target.open) return false;
    StringTerm* term = compileStringOperand(value, end);
    if (term && (term->kind == StringTerm::Kind::Literal || term->kind == StringTerm::Kind::Variable)) {
        std::free(term);
        term = nullptr;
    }
    l.stringOperand = term;
    return term != nullptr;
}

// An assignment "target = value" with one value: a plain or plainly indexed target and a value
// that is a number literal or a compiled expression.
bool learnAssign(Line& l, const Statement* st) {
    if (st->argCount != 2) return false;
    const char* begin = st->args[0];
    const char* end = begin + std::strlen(begin);
    trimWhite(begin, end);
    if (!setTarget(l, begin, end)) return false;

    const char* value = st->args[1];
    const char* valueEnd = value + std::strlen(value);
    switch (st->argKinds[1]) {
        case ArgNumber: {
            l.kind = FastLineCache::Kind::Assign;
            const char* b = skipBlanks(value);
            const char* e = valueEnd;
            trimWhite(b, e);
            return readLiteral(l, b, e);
        }
        case ArgExpression:
            // The general path evaluates the text after its leading blanks as it stands.
            l.literal = false;
            l.kind = FastLineCache::Kind::Assign;
            if (compileText(l.expression, skipBlanks(value), valueEnd)) return true;
            l.kind = FastLineCache::Kind::Append;
            if (learnAppend(l, value, valueEnd)) return true;
            l.kind = FastLineCache::Kind::StoreString;
            return learnStoreString(l, value, valueEnd);
        default:
            return false;
    }
}

// "RETURN", or "RETURN value" with a value the parser read as a plain name, as an expression, or
// as a number written as a decimal integer that fits in 32 bits (literal: the argument fetch reads
// it as that INT).
bool learnReturn(Line& l, const Statement* st) {
    l.kind = FastLineCache::Kind::Return;
    if (st->argCount == 0) return true;
    if (st->argCount != 1) return false;
    l.returnsValue = true;
    const char* value = st->args[0];
    const char* valueEnd = value + std::strlen(value);
    switch (st->argKinds[0]) {
        case ArgVariable: {
            const char* begin = value;
            const char* end = valueEnd;
            trimWhite(begin, end);
            l.returnsName = true;
            return setTarget(l, begin, end) && l.target.open == 0;
        }
        case ArgExpression: {
            // The general path evaluates the text after its leading blanks as it stands.
            const char* text = skipBlanks(value);
            const std::size_t length = static_cast<std::size_t>(valueEnd - text);
            const auto* u = reinterpret_cast<const unsigned char*>(text);
            // The window token as a whole value is an object, not a number.
            if (length >= sizeof l.valueText || (length >= 3 && u[0] == 0xFE && u[1] == 0xE4 && u[2] == 0xE8))
                return false;
            std::memcpy(l.valueText, text, length + 1);
            l.valueLength = static_cast<std::uint16_t>(length);
            l.valueHash = length <= ExpressionForm::kTextMax ? hashText(text, length) : 0;
            l.compiledValue = compileText(l.expression, text, valueEnd);
            return true;
        }
        case ArgNumber: {
            const char* text = skipBlanks(value);
            if (std::strchr(text, '.') || std::strchr(text, 'x')) return false;
            const std::int64_t n = std::strtoll(text, nullptr, 10);
            if (n < INT32_MIN || n > INT32_MAX) return false;
            l.literal = true;
            l.literalInteger = n;
            return true;
        }
        default:
            return false;
    }
}

// "NEXT name" with a plain name.
bool learnLoopStep(Line& l, const Statement* st) {
    if (st->argCount < 1) return false;
    const char* begin = st->args[0];
    const char* end = begin + std::strlen(begin);
    trimWhite(begin, end);
    return setTarget(l, begin, end) && l.target.open == 0;
}

// The condition [begin, end) of an IF: compiled when numeric, in the direct form of a string
// comparison, or else kept for the pure way.
bool learnCondition(Line& l, const char* begin, const char* end) {
    if (compileText(l.expression, begin, end)) return true;
    auto* comparison = static_cast<StringComparison*>(std::calloc(1, sizeof(StringComparison)));
    if (comparison && compileStringComparison(*comparison, begin, end)) {
        l.stringCondition = comparison;
        return true;
    }
    std::free(comparison);
    return keepCondition(l, begin, end);
}

// "IF condition" (block form) or "IF condition THEN statement [ELSE statement]" with a compiled
// condition. The statement after THEN keeps a direct form of its own when it is an assignment
// that has one.
bool learnConditional(Kestrun& k, Line& l, const Statement* st) {
    const char* text = st->text;
    const char* then = findToken(text, CodeThen);
    if (!then) {
        if (st->argCount != 1) return false;
        l.kind = FastLineCache::Kind::BlockIf;
        const char* arg = st->args[0];
        const char* argEnd = arg + std::strlen(arg);
        return learnCondition(l, arg, argEnd);
    }
    l.kind = FastLineCache::Kind::SingleIf;
    if (!learnCondition(l, text, then)) return false;
    const char* otherwise = findToken(then + 3, CodeElse);
    l.hasElse = otherwise != nullptr;
    l.inner = nullptr;
    if (l.hasElse) return true;

    // The statement after THEN: kept as text, to be parsed and run as the general path runs it,
    // and, when it is an assignment (a text with "=" that is no command, which the parser reads
    // without looking anything up), also in a direct form of its own.
    const char* inner = skipBlanks(then + 3);
    const std::size_t length = std::strlen(inner);
    if (length >= sizeof l.innerText) return false;
    std::memcpy(l.innerText, inner, length + 1);
    l.innerLength = static_cast<std::uint16_t>(length);
    const bool isReturn = findToken(inner, CodeReturn) == inner;
    if (!isReturn && (static_cast<unsigned char>(*inner) == 0xFF || !std::strchr(inner, '='))) return true;
#ifdef KESTRUN_STEP_BUDGET
    // Working a line out is no step of the program.
    if (k.stepsLeft == 0) return true;
    ++k.stepsLeft;
#endif
    Statement* scratch = k.newStatement(kMaxArgs);
    if (!scratch) return true;
    char copy[sizeof l.innerText];
    std::memcpy(copy, inner, length + 1);
    const std::uint8_t savedError = k.errorCode;
    const std::uint16_t code = isReturn ? CodeReturn : CodeAssign;
    if (k.parseStatement(scratch, copy) == 0 && scratch->code == code) {
        auto* form = static_cast<Line*>(std::calloc(1, sizeof(Line)));
        if (form && (isReturn ? learnReturn(*form, scratch) : learnAssign(*form, scratch))) {
            form->code = code;
            l.inner = form;
        } else {
            releaseLine(form);
        }
    }
    k.errorCode = savedError;
    k.freeStatement(scratch);
    return true;
}

// Runs an Assign form; false, with nothing the program can see changed, when the general path
// must run the line.
[[gnu::always_inline]] inline bool runAssign(Kestrun& k, Line& l) {
    k.refreshBinding(l.target, l.targetText);
    Variable* const target = l.target.variable;
    std::uint8_t* address;
    if (l.target.open == 0) {
        if (!target || target->isArray || !target->data) return false;
        address = target->data;
    } else if (!(address = elementOf(l.target))) {
        return false;
    }
    if (target->isConstant || !isPlainNumberType(target->type)) return false;

    // Storage that is not the variable's own may be a string's: kept lengths go stale.
    if (target->isBorrowed) k.stringsWritten();
    if (l.literal) {
        if (l.target.open) target->data = address;
        return storeNumber(target->type, address, literalNumber(l, target->type));
    }
    // The target's element is addressed before the value is computed, as the general lookup
    // leaves it; the value may address another element of the same array afterwards.
    std::uint8_t* const previous = target->data;
    if (l.target.open) target->data = address;
    double value;
    if (!k.runCompiledExpression(l.expression, value)) {
        target->data = previous;
        return false;
    }
    k.stringResult = 0;
    return storeNumber(target->type, address, realNumber(value));
}

// Runs an Append form: the string takes the operand at its end in place, SYSTEM_STRING0 the
// joined text, as the evaluator and the assignment leave them. False, with nothing the program
// can see changed that the general path does not redo, when the general path must run the line.
bool runAppend(Kestrun& k, Line& l) {
    Variable* const r = k.resultString;
    if (!r || !r->base || r->dims[0] == 0) return false;
    Variable* const v = addressSingleString(k, l.target, l.targetText, 2);
    if (!v || v->isConstant) return false;
    // A function operand's result would go to SYSTEM_STRING0 and be covered there by the joined
    // text, which is at least as long: it is only read.
    StringValue operand;
    if (!runStringTerm(k, *l.stringOperand, operand, false)) return false;

    // SYSTEM_STRING0 gets the joined text cut to its capacity. When it still holds the string as
    // this append's last run left it, only the new end is written.
    const std::size_t old = k.stringLength(v, v->base, storageEnd(v));
    const std::size_t room = r->dims[0] - 1;
    const std::size_t joined = old + operand.length < room ? old + operand.length : room;
    char* out = reinterpret_cast<char*>(r->base);
    Kestrun::ResultMirror& mirror = k.resultMirror;
    const bool mirrored = k.stringLengths.writers == 0 && mirror.epoch == k.stringLengths.epoch &&
                          mirror.atWrites == mirror.writes && mirror.variable == v && mirror.base == v->base &&
                          mirror.length == old && old <= joined;
    if (joined > old) std::memmove(out + old, operand.text, joined - old);
    if (!mirrored) std::memcpy(out, v->base, old < joined ? old : joined);
    out[joined] = '\0';
    k.resultTextWritten();
    r->data = r->base;
    r->capacity = static_cast<std::int32_t>(r->dims[0]);
    k.stringResult = 1;

    // The string takes the joined text cut to its own capacity: only its new end is written.
    const std::size_t kept = joined < v->dims[0] - 1 ? joined : v->dims[0] - 1;
    if (kept > old) std::memcpy(v->base + old, out + old, kept - old);
    v->base[kept] = '\0';
    k.stringsWritten();
    k.keepStringLength(v, v->base, kept);
    // SYSTEM_STRING0 now starts with the string's kept bytes (all of them unless it was cut).
    mirror.variable = nullptr;
    if (k.stringLengths.writers == 0 && kept == joined) {
        mirror.variable = v;
        mirror.base = v->base;
        mirror.length = kept;
        mirror.epoch = k.stringLengths.epoch;
        mirror.atWrites = mirror.writes;
    }
    return true;
}

// Runs a StoreString form: the function's result stays in SYSTEM_STRING0, where the evaluator
// leaves a whole value, and the string takes it cut to its capacity. False as for runAppend.
bool runStoreString(Kestrun& k, Line& l) {
    Variable* const v = addressSingleString(k, l.target, l.targetText, 2);
    if (!v || v->isConstant) return false;
    StringValue value;
    if (!runStringTerm(k, *l.stringOperand, value)) return false;
    k.stringResult = 1;
    const std::size_t kept = value.length < v->dims[0] - 1 ? value.length : v->dims[0] - 1;
    std::memmove(v->base, value.text, kept);
    v->base[kept] = '\0';
    k.stringsWritten();
    k.keepStringLength(v, v->base, kept);
    return true;
}

// Runs an assignment form of any kind.
bool runAssignment(Kestrun& k, Line& l) {
    switch (l.kind) {
        case FastLineCache::Kind::Append: return runAppend(k, l);
        case FastLineCache::Kind::StoreString: return runStoreString(k, l);
        default: return runAssign(k, l);
    }
}

// Runs a Return form as the return statement runs: its value is fetched (a literal integer as an
// INT, a plain name that reads as a number, or the expression as a DOUBLE), then the return
// completes. False, with nothing changed, when the general path must fetch the value; result is
// null when the return failed.
bool runReturn(Kestrun& k, Line& l, Statement* st, Statement*& result) {
    if (!l.returnsValue) {
        result = k.completeReturn(st, nullptr);
        return true;
    }
    ArgValue value;
    std::memset(&value, 0, sizeof value);
    if (l.literal) {
        value.intValue = static_cast<std::int32_t>(l.literalInteger);
        value.int64Value = l.literalInteger;
        value.doubleValue = static_cast<double>(l.literalInteger);
        value.valueType = TypeInt;
    } else if (l.returnsName) {
        k.refreshBinding(l.target, l.targetText);
        Variable* v = l.target.variable;
        if (!readsAsNumber(v) || !k.readVariableArg(value, v, WantAny)) return false;
    } else {
        double d;
        if (l.compiledValue && k.runCompiledExpression(l.expression, d)) {
            k.stringResult = 0;
        } else {
            // As the argument fetch evaluates an expression argument.
            d = k.evaluateHashedText(l.valueText, l.valueLength, l.valueHash, false);
            if (k.errorCode) {
                result = nullptr;
                return true;
            }
        }
        setFromDouble(value, d);
        value.valueType = TypeDouble;
        if (k.stringResult) {
            value.text = reinterpret_cast<char*>(k.resultString->data);
            value.valueType = TypeString;
        }
    }
    result = k.completeReturn(st, &value);
    return true;
}

[[gnu::always_inline]] inline bool runLoopStep(Kestrun& k, Line& l) {
    k.refreshBinding(l.target, l.targetText);
    Variable* v = l.target.variable;
    if (!v || v->isArray || !(v->type == TypeInt || v->type == TypeUInt) || v->aux == 0 || !v->data) return false;
    k.stepCountedLoop(v);
    return true;
}

// Computes a pure condition (Line::pureCondition) the general way; false, with errorCode clear,
// when it is not pure now or fails (the general path then computes it again and fails there).
bool runPureCondition(Kestrun& k, Line& l, double& value) {
    ExpressionForm* form = k.expressionForms.formFor(l.conditionText, l.conditionLength,
                                                       hashText(l.conditionText, l.conditionLength));
    if (!form) return false;
    for (int i = 0; i < form->tokenCount; ++i) {
        const LevelToken& t = form->tokens[i];
        if (t.kind == LevelToken::Kind::Call && !isPureFunction(t.text)) return false;
        if (t.kind == LevelToken::Kind::Name) {
            // A name that is no variable may call a subroutine.
            if (!t.binding) return false;
            k.refreshBinding(*t.binding, t.text);
            if (!t.binding->variable || t.binding->variable->type == TypeLabel) return false;
        }
    }
    value = k.evaluateForm(*form);
    if (k.errorCode) {
        k.errorCode = 0;
        return false;
    }
    return true;
}

// The condition of a BlockIf or SingleIf form; false when the general path must run the line.
bool runCondition(Kestrun& k, Line& l, double& value) {
    if (l.stringCondition) {
        if (!runStringComparison(k, *l.stringCondition, value)) return false;
        k.stringResult = 0;
        return true;
    }
    if (l.pureCondition) return runPureCondition(k, l, value);
    if (!k.runCompiledExpression(l.expression, value)) return false;
    k.stringResult = 0;
    return true;
}

[[gnu::always_inline]] inline bool runBlockIf(Kestrun& k, Line& l) {
    const std::int64_t end = falseBranchEnd(k, k.currentLine);
    if (end < 0) return false;
    double condition;
    if (!runCondition(k, l, condition)) return false;
    if (condition == 0) k.currentLine = static_cast<std::uint32_t>(end);
    return true;
}

// A SingleIf line. A false condition does nothing; a true one runs the statement after THEN,
// directly when it has a form that can act now, else parsed into st and dispatched as the
// general path does it (result is then the dispatch's outcome).
bool runSingleIf(Kestrun& k, Line& l, Statement* st, Statement*& result) {
    if (l.hasElse) return false;
    double condition;
    if (!runCondition(k, l, condition)) return false;
    if (condition == 0 || l.innerLength == 0) return true;
    if (l.inner && l.inner->kind == FastLineCache::Kind::Return) {
        st->code = CodeReturn;
        if (runReturn(k, *l.inner, st, result)) return true;
    } else if (l.inner && runAssignment(k, *l.inner)) {
        st->code = CodeAssign;
        return true;
    }
    char* copy = k.flowCache.text(k.conditionalDepth, l.innerLength + 1u);
    if (!copy) return false;
    std::memcpy(copy, l.innerText, l.innerLength + 1u);
    // The buffer is this conditional's while its statement runs, as on the general path.
    DepthGuard guard(k.conditionalDepth);
    if (k.parseStatement(st, copy) != 0) {
        result = nullptr;
        return true;
    }
    k.errorCode = 0;
    result = k.dispatch(st);
    return true;
}

}  // namespace

void FastLineCache::clear() {
    if (forms) {
        for (std::uint32_t i = 0; i < lineCount; ++i) releaseLine(forms[i]);
        std::free(forms);
        forms = nullptr;
    }
    std::free(decided);
    decided = nullptr;
    lineCount = 0;
}

void FastLineCache::remember(std::uint32_t index, Line* form) {
    if (index >= lineCount) {
        releaseLine(form);
        return;
    }
    if (!forms) forms = static_cast<Line**>(std::calloc(lineCount, sizeof *forms));
    if (!decided) decided = static_cast<std::uint8_t*>(std::calloc(lineCount, 1));
    if (!forms || !decided) {
        releaseLine(form);
        return;
    }
    releaseLine(forms[index]);
    forms[index] = form;
    decided[index] = 1;
}

void Kestrun::learnFastLine(std::uint32_t index, const Statement* st) {
    auto* l = static_cast<FastLineCache::Line*>(std::calloc(1, sizeof(FastLineCache::Line)));
    bool made = false;
    if (l) {
        l->source = lines[index];
        l->code = st->code;
        switch (st->code) {
            case CodeAssign:
                made = learnAssign(*l, st);
                break;
            case CodeCountedLoopStep:
                l->kind = FastLineCache::Kind::LoopStep;
                made = learnLoopStep(*l, st);
                break;
            case CodeConditional:
                made = learnConditional(*this, *l, st);
                break;
            case CodeReturn:
                made = learnReturn(*l, st);
                break;
            default:
                break;
        }
        if (!made) {
            releaseLine(l);
            l = nullptr;
        }
    }
    fastLines.remember(index, l);
}

bool Kestrun::runPlainFastLines(Statement* st) {
    while (currentLine < lineCount) {
        FastLineCache::Line* l = fastLines.formOf(currentLine, lines[currentLine]);
        if (!l) return true;
        bool ran;
        switch (l->kind) {
            case FastLineCache::Kind::Assign: st->code = l->code; ran = runAssign(*this, *l); break;
            case FastLineCache::Kind::LoopStep: st->code = l->code; ran = runLoopStep(*this, *l); break;
            case FastLineCache::Kind::BlockIf: st->code = l->code; ran = runBlockIf(*this, *l); break;
            default: return true;
        }
        if (!ran) return true;
        ++currentLine;
#ifdef KESTRUN_STEP_BUDGET
        if (!spendStep()) return false;
#endif
        if (errorCode != 0) return false;
    }
    return true;
}

bool Kestrun::runFastLine(std::uint32_t index, Statement* st, Statement*& result) {
    FastLineCache::Line* l = fastLines.formOf(index, lines[index]);
    if (!l) return false;
    // The run loops gave these lines to runPlainFastLines first: their form declined there.
    if (l->kind == FastLineCache::Kind::Assign || l->kind == FastLineCache::Kind::LoopStep ||
        l->kind == FastLineCache::Kind::BlockIf)
        return false;
    bool ran = false;
    result = st;
    st->code = l->code;
    switch (l->kind) {
        case FastLineCache::Kind::Append:
        case FastLineCache::Kind::StoreString: ran = runAssignment(*this, *l); break;
        case FastLineCache::Kind::SingleIf: ran = runSingleIf(*this, *l, st, result); break;
        case FastLineCache::Kind::Return: ran = runReturn(*this, *l, st, result); break;
        default: break;
    }
#ifdef KESTRUN_STEP_BUDGET
    if (ran && !spendStep()) return true;
#endif
    return ran;
}

}  // namespace kestrun
