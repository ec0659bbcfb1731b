// Calls of subroutines straight from an expression, without a call statement built from text
// (Kestrun::callDirectly).
#include "call_scope.h"
#include "expression_internal.h"
#include "flow_lines.h"
#include "text_util.h"

namespace kestrun {

// The direct way qualifies when:
//  - the name is a plain name (no token, member, index or dereference) that the lookup the built
//    call would make finds as a subroutine of the program (not an external function); binding,
//    when given, is the name's binding, with name as its text;
//  - every parameter takes an integer by value (takesIntegersByValue);
//  - every argument is a number marker whose value is an integer in the 32-bit range: the built
//    call writes it as decimal digits, which the argument fetch reads back as that INT.
// The call then runs as a plain computation when its subroutine is pure (pure_subroutines.h);
// else it binds the values as the built call would, runs as GOSUB runs (with the same frame,
// scope and result) and leaves the result in value as a built call's does.
Kestrun::DirectCall Kestrun::callDirectly(ExpressionContext& cx, const char* name, std::size_t nameLength,
                                          const char* markers, NameBinding* binding, ExpressionValue& value) {
    // A name with a binding is a plain name already.
    if (nameLength == 0 || nameLength >= kArgSlotSize) return DirectCall::NotTaken;
    for (std::size_t i = 0; !binding && i < nameLength; ++i)
        if (!isNameCharacter(static_cast<unsigned char>(name[i]))) return DirectCall::NotTaken;

    DirectArguments direct;
    direct.count = 0;
    for (const unsigned char* m = reinterpret_cast<const unsigned char*>(markers); isMarker(*m); m += 2) {
        const int n = m[1];
        if (m[0] == kMarkEmpty && n != 0) continue;
        if (m[0] != kMarkNumber || n < 1 || n > cx.numberCount || direct.count + 1 >= kMaxArgs)
            return DirectCall::NotTaken;
        const double v = cx.numbers[n - 1];
        if (!isInt32Integer(v)) return DirectCall::NotTaken;
        direct.values[direct.count++] = static_cast<std::int32_t>(v);
    }

    // The lookup the built call makes, through binding when the name has one (its text is name).
    Variable* label;
    if (binding) {
        refreshBinding(*binding, name);
        label = binding->variable;
    } else {
        label = findInChain(&builtinStdout, name, nameLength);
        if (!label && savedGlobals()) label = findInChain(savedGlobals(), name, nameLength);
    }
    if (!label || label->type != TypeLabel || label->isExternal) return DirectCall::NotTaken;
    if (label->child && !takesIntegersByValue(label->child)) return DirectCall::NotTaken;

    // A pure subroutine's call as a plain computation; one that stopped runs the general way
    // with none below it run so.
    double pureResult;
    const PureCall pure = callPurely(label, direct, pureResult);
    if (pure == PureCall::Ran) {
        value.kind = ValueKind::Number;
        value.number = pureResult;
        return DirectCall::Ran;
    }
    DepthGuard general(pureSubroutines.generalDepth, pure == PureCall::Stopped);

#ifdef KESTRUN_STEP_BUDGET
    if (!spendStep()) return DirectCall::Failed;
#endif
    if (!cx.statement && !(cx.statement = newStatement(kMaxArgs))) {
        errorCode = 2;
        return DirectCall::Failed;
    }
    Statement* st = cx.statement;
    st->resultType = kNoResult;
    const VariablePins::Mark held = pins.mark();
    Statement* const done = enterSubroutine(st, label, &direct);
    pins.release(held);
    if (!done || errorCode) return DirectCall::Failed;
    return takeCallResult(cx, st, value) ? DirectCall::Ran : DirectCall::Failed;
}

}  // namespace kestrun
