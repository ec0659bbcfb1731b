// Calls of pure subroutines run as plain computations (pure_subroutines.h): working out a plan
// from the direct forms of a body's lines, and running it.
#include <cstring>

#include "call_scope.h"
#include "compiled_operators.h"
#include "expression_internal.h"
#include "text_util.h"

namespace kestrun {

namespace {

using Plan = PureSubroutines::Plan;
using State = PureSubroutines::State;
using Instruction = PureSubroutines::Instruction;
using Op = CompiledExpressionCache::Op;
using Line = FastLineCache::Line;

bool nameIs(const Variable* v, const char* name, std::size_t length) {
    return equalsNoCase(v->name, std::strlen(v->name), name, length);
}

// True when name is one of the built-in variables every scope's lookup meets first.
bool isBuiltinName(const Kestrun& k, const char* name, std::size_t length) {
    for (const Variable* v = &k.builtinStdout; v; v = v->next) {
        if (nameIs(v, name, length)) return true;
        if (v == &k.builtinDecimalPrec) break;
    }
    return false;
}

// Works a plan out of the body of the subroutine whose label it names.
class PlanBuilder {
public:
    PlanBuilder(const Kestrun& kestrun, Plan& plan) : k(kestrun), p(plan) {}

    // Pure, NotPure, or Unknown while a line of the body has no direct form decided yet.
    State build() {
        p.parameterCount = 0;
        p.stepCount = 0;
        p.codeLength = 0;
        p.calleeCount = 0;
        p.calleesGeneration = 0;
        if (!takeParameters()) return State::NotPure;
        for (std::uint32_t i = p.labelLine + 1; i < k.lineCount; ++i) {
            if (k.lines[i][0] == '\0') continue;  // the run loops pass it by
            if (!k.fastLines.known(i)) return State::Unknown;
            const Line* l = k.fastLines.formOf(i, k.lines[i]);
            if (!l || p.stepCount >= PureSubroutines::kStepsMax) return State::NotPure;
            PureSubroutines::Step& s = p.steps[p.stepCount++];
            s.conditionStart = s.conditionLength = 0;
            if (l->kind == FastLineCache::Kind::Return) return returnStep(*l, s) ? State::Pure : State::NotPure;
            // "IF condition THEN RETURN value" with a compiled numeric condition.
            if (l->kind != FastLineCache::Kind::SingleIf || l->hasElse || l->stringCondition || l->pureCondition ||
                !l->inner || l->inner->kind != FastLineCache::Kind::Return)
                return State::NotPure;
            if (!append(l->expression, s.conditionStart, s.conditionLength) || s.conditionLength == 0 ||
                !returnStep(*l->inner, s))
                return State::NotPure;
        }
        return State::NotPure;  // the lines run out before an unconditional return
    }

private:
    // Every parameter an INT or a DOUBLE taken by value, with no name the built-in variables hide.
    bool takeParameters() {
        if (!p.parameters) return true;
        if (!takesIntegersByValue(p.parameters)) return false;
        for (const Variable* v = p.parameters->next; v; v = v->next) {
            if (p.parameterCount >= PureSubroutines::kParametersMax || !(v->type == TypeInt || v->type == TypeDouble) ||
                isBuiltinName(k, v->name, std::strlen(v->name)))
                return false;
            p.parameterTypes[p.parameterCount++] = v->type;
        }
        return true;
    }

    // The position (from 0) of the first parameter called name, as the scope's lookup finds it;
    // -1 when there is none.
    int parameterOf(const char* name, std::size_t length) const {
        int i = 0;
        for (const Variable* v = p.parameters ? p.parameters->next : nullptr; v; v = v->next, ++i)
            if (nameIs(v, name, length)) return i;
        return -1;
    }

    // The callee index of a subroutine name, added when new; -1 when there is no room.
    int calleeOf(const char* name, std::size_t length) {
        if (length > PureSubroutines::kNameMax) return -1;
        for (int i = 0; i < p.calleeCount; ++i)
            if (equalsNoCase(p.calleeNames[i], std::strlen(p.calleeNames[i]), name, length)) return i;
        if (p.calleeCount >= PureSubroutines::kCalleesMax) return -1;
        std::memcpy(p.calleeNames[p.calleeCount], name, length);
        p.calleeNames[p.calleeCount][length] = '\0';
        p.callees[p.calleeCount] = nullptr;
        return p.calleeCount++;
    }

    // Appends the code of e, its names made parameter positions and its calls callee indexes;
    // start and length tell where it went. False when a name is no parameter, an element, or a
    // call names a parameter or a built-in variable (the lookup would find that, not a subroutine).
    bool append(const CompiledExpressionCache::Entry& e, std::uint8_t& start, std::uint8_t& length) {
        start = p.codeLength;
        for (int i = 0; i < e.codeLength; ++i) {
            Instruction in = e.code[i];
            if (in.op == Op::Name || in.op == Op::Call) {
                const NameBinding& b = e.names[in.index];
                const char* name = e.text + b.offset;
                if (b.open || isBuiltinName(k, name, b.length)) return false;
                const int position = parameterOf(name, b.length);
                const int index = in.op == Op::Name ? position : (position < 0 ? calleeOf(name, b.length) : -1);
                if (index < 0) return false;
                in.index = static_cast<std::uint16_t>(index);
            }
            if (p.codeLength >= PureSubroutines::kCodeMax) return false;
            p.code[p.codeLength++] = in;
        }
        length = static_cast<std::uint8_t>(p.codeLength - start);
        return true;
    }

    // The value of a Return form: a parameter by name, an integer literal, or an expression
    // (calls taken).
    bool returnStep(const Line& r, PureSubroutines::Step& s) {
        s.valueStart = s.valueLength = 0;
        if (!r.returnsValue) return false;
        if (r.literal) {
            s.returns = PureSubroutines::Returns::Literal;
            s.literal = static_cast<std::int32_t>(r.literalInteger);
            return true;
        }
        if (r.returnsName) {
            const char* name = r.targetText + r.target.offset;
            const int position = parameterOf(name, r.target.length);
            if (position < 0 || isBuiltinName(k, name, r.target.length)) return false;
            s.returns = PureSubroutines::Returns::Parameter;
            s.parameter = static_cast<std::uint8_t>(position);
            return true;
        }
        s.returns = PureSubroutines::Returns::Expression;
        CompiledExpressionCache::Entry value;
        return compileExpression(value, r.valueText, r.valueLength, true) &&
               append(value, s.valueStart, s.valueLength) && s.valueLength > 0;
    }

    const Kestrun& k;
    Plan& p;
};

}  // namespace

// Finds or makes the plan of label and works it out while it is Unknown, or again when the
// globals changed since it was found Pure. Null when the table of plans is full.
PureSubroutines::Plan* Kestrun::purePlanFor(const Variable* label) {
    const std::uint32_t labelLine = static_cast<std::uint32_t>(label->capacity);
    const std::uint64_t generation = variableLookups.globalGeneration;
    Plan* p = pureSubroutines.planOf(labelLine);
    if (!p) {
        if (pureSubroutines.planCount >= PureSubroutines::kPlansMax) return nullptr;
        p = &pureSubroutines.plans[pureSubroutines.planCount++];
        std::memset(p, 0, sizeof *p);
        p->labelLine = labelLine;
        p->state = State::Unknown;
    } else if (p->state == State::Pure && (p->parameters != label->child || p->checkedGeneration != generation)) {
        p->state = State::Unknown;
    }
    if (p->state == State::Unknown) {
        p->label = label;
        p->parameters = label->child;
        p->checkedGeneration = generation;
        p->state = PlanBuilder(*this, *p).build();
        if (p->state == State::Unknown && ++p->attempts >= PureSubroutines::kAttemptsMax) p->state = State::NotPure;
    }
    return p;
}

namespace {

// Runs plans: one runner a call from the general way, with every call below it.
class PureRunner {
public:
    PureRunner(Kestrun& kestrun, int depthAllowed) : k(kestrun), depthLeft(depthAllowed) {}

    // Runs plan p with parameters (parameterCount values) into result; false to stop the run.
    bool run(Plan& p, const double* parameters, double& result) {
        if (depthLeft == 0 || !spend()) return false;
        --depthLeft;
        const bool ran = runSteps(p, parameters, result);
        ++depthLeft;
        return ran;
    }

    bool intReturned = false;
    std::int32_t lastInt = 0;
    bool doubleReturned = false;
    double lastDouble = 0;
#ifdef KESTRUN_STEP_BUDGET
    std::uint64_t steps = 0;
#endif

private:
    // One step of the budget a call or a line takes.
    bool spend() {
#ifdef KESTRUN_STEP_BUDGET
        if (steps >= k.stepsLeft) return false;
        ++steps;
#endif
        return true;
    }

    bool runSteps(Plan& p, const double* parameters, double& result) {
        for (int i = 0; i < p.stepCount; ++i) {
            const PureSubroutines::Step& s = p.steps[i];
            if (!spend()) return false;
            if (s.conditionLength) {
                double condition;
                if (!evaluate(p, s.conditionStart, s.conditionLength, parameters, condition)) return false;
                if (condition == 0) continue;
            }
            switch (s.returns) {
                case PureSubroutines::Returns::Parameter:
                    result = parameters[s.parameter];
                    if (p.parameterTypes[s.parameter] == TypeInt) {
                        intReturned = true;
                        lastInt = static_cast<std::int32_t>(result);
                    } else {
                        doubleReturned = true;
                        lastDouble = result;
                    }
                    return true;
                case PureSubroutines::Returns::Literal:
                    result = s.literal;
                    intReturned = true;
                    lastInt = s.literal;
                    return true;
                case PureSubroutines::Returns::Expression:
                    if (!evaluate(p, s.valueStart, s.valueLength, parameters, result)) return false;
                    doubleReturned = true;
                    lastDouble = result;
                    return true;
            }
        }
        return false;
    }

    // Runs code [start, start + length) of p as the compiled form runs, with calls.
    bool evaluate(Plan& p, int start, int length, const double* parameters, double& value) {
        // Each condition or value is the code of one compiled text, so its stack is as deep.
        double stack[CompiledExpressionCache::kCodeMax];
        int top = 0;
        for (int i = start; i < start + length; ++i) {
            const Instruction& in = p.code[i];
            switch (in.op) {
                case Op::Number: stack[top++] = in.number; break;
                case Op::Constant: stack[top++] = k.constants[in.index]; break;
                case Op::Name: stack[top++] = parameters[in.index]; break;
                case Op::Negate: stack[top - 1] = -stack[top - 1]; break;
                case Op::Operator:
                    if (!applyCompiledOperator(in.operatorCode, stack[top - 2], stack[top - 1], stack[top - 2]))
                        return false;
                    --top;
                    break;
                case Op::Call:
                    top -= in.operatorCode;
                    if (!call(p, in.index, stack + top, in.operatorCode, stack[top])) return false;
                    ++top;
                    break;
            }
        }
        value = stack[0];
        return true;
    }

    // Calls callee index of p with count argument values, as a direct call binds them: each an
    // integer in 32 bits, missing ones 0, extra ones unused.
    bool call(Plan& p, int index, const double* arguments, int count, double& result) {
        if (p.calleesGeneration != k.variableLookups.globalGeneration) k.findPureCallees(p);
        Plan* callee = p.callees[index];
        // A callee whose lines had not all run when it was found may have run them since.
        if (callee && callee->state == State::Unknown) k.purePlanFor(callee->label);
        if (!callee || callee->state != State::Pure) return false;
        double parameters[PureSubroutines::kParametersMax] = {};
        for (int i = 0; i < count; ++i) {
            const double v = arguments[i];
            if (!isInt32Integer(v)) return false;
            if (i < callee->parameterCount) parameters[i] = static_cast<std::int32_t>(v);
        }
        return run(*callee, parameters, result);
    }

    Kestrun& k;
    int depthLeft;
};

}  // namespace

// Looks the callee names of p up in the globals, as a call from its body finds them (its
// parameters and the built-in variables were ruled out when the plan was made).
void Kestrun::findPureCallees(Plan& p) {
    Variable* globals = savedGlobals() ? savedGlobals() : scopeStart();
    for (int i = 0; i < p.calleeCount; ++i) {
        const char* name = p.calleeNames[i];
        Variable* label = findInChain(globals, name, std::strlen(name));
        p.callees[i] = label && label->type == TypeLabel && !label->isExternal ? purePlanFor(label) : nullptr;
    }
    p.calleesGeneration = variableLookups.globalGeneration;
}

Kestrun::PureCall Kestrun::callPurely(const Variable* label, const DirectArguments& direct, double& result) {
    // The plan is worked out also for a call the general way makes, so that its callers find it.
    Plan* p = purePlanFor(label);
    if (pureSubroutines.generalDepth > 0 || !p || p->state != State::Pure) return PureCall::NotTaken;
    if (!resultInt || !resultInt->data || !resultDouble || !resultDouble->data) return PureCall::NotTaken;

    // As deep as the general way's frames and machine stack could go from here.
    const char stackMark = 0;
    const std::uintptr_t position = reinterpret_cast<std::uintptr_t>(&stackMark);
    const std::uintptr_t used = callStackUsed(position);
    if (used >= callStackBudget) return PureCall::NotTaken;
    const std::size_t byStack = (callStackBudget - used) / PureSubroutines::kGeneralCallStack;
    const int byFrames = (kControlStackSize - controlTop) / 2 - 1;
    const int depth = byStack < static_cast<std::size_t>(byFrames) ? static_cast<int>(byStack) : byFrames;
    if (depth < 1) return PureCall::NotTaken;

    double parameters[PureSubroutines::kParametersMax] = {};
    for (int i = 0; i < direct.count && i < p->parameterCount; ++i) parameters[i] = direct.values[i];
    PureRunner runner(*this, depth);
    if (!runner.run(*p, parameters, result)) {
        if (++p->stops >= PureSubroutines::kStopsMax) p->state = State::NotPure;
        return PureCall::Stopped;
    }
    // The result variables as the last returns of each kind left them.
    if (runner.intReturned) std::memcpy(resultInt->data, &runner.lastInt, sizeof runner.lastInt);
    if (runner.doubleReturned) std::memcpy(resultDouble->data, &runner.lastDouble, sizeof runner.lastDouble);
#ifdef KESTRUN_STEP_BUDGET
    stepsLeft -= runner.steps;
#endif
    return PureCall::Ran;
}

}  // namespace kestrun
