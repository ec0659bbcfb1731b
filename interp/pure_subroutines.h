// Subroutines whose calls can show nothing but their result, run as plain computations.
//
// A subroutine is pure when every parameter takes an INT or a DOUBLE by value and its body, from
// the line after its label, is made only of lines "IF condition THEN RETURN value" (no ELSE) and
// ends with a line "RETURN value": every condition a compiled numeric expression, every value a
// parameter by name, an integer literal or such an expression, in which calls of pure
// subroutines may stand at the top level with integer arguments. A call of it then runs on the
// values alone: no frame, scope, line or statement, and each name already found as its parameter
// or callee.
//
// What a program could see of such a call is its result and the values its returns left in the
// result variables, which the run sets at its end as the last returns of each kind set them.
// Anything else the general way would do differently stops the run before anything is changed:
// an operator that fails, an argument that is no integer in 32 bits, a recursion that could come
// near the limits of the general way's frames or machine stack. The call then runs the general way
// from its beginning, which (with nothing changed meanwhile) reaches the same point and reports it
// there; calls below it run the general way too, so a failing call is never computed more than
// twice.
//
// A plan is worked out from the direct forms of the body's lines (fast_lines.h) the first time the
// subroutine is called after they were all made, and holds while the program's lines are the
// same and the label has the same parameters; the names it calls are looked up again whenever
// the globals changed.
#pragma once
#include <cstddef>
#include <cstdint>

#include "compiled_expressions.h"

namespace kestrun {

struct Variable;

struct PureSubroutines {
    static constexpr int kPlansMax = 16;
    static constexpr int kStepsMax = 8;
    static constexpr int kCodeMax = 96;
    static constexpr int kParametersMax = 8;
    static constexpr int kCalleesMax = 4;
    static constexpr std::size_t kNameMax = 31;
    // Calls at which a plan is tried again while a line of the body has no direct form decided yet.
    static constexpr int kAttemptsMax = 16;
    // Runs stopped for the general way after which a subroutine is no longer run as a plan.
    static constexpr int kStopsMax = 8;
    // Machine stack that one call of the general way takes at most, with room to spare: a run
    // goes only as deep as the general way could go within its budget.
    static constexpr std::size_t kGeneralCallStack = 32 * 1024;

    using Instruction = CompiledExpressionCache::Instruction;

    enum class State : std::uint8_t { Unknown, Pure, NotPure };

    // What a line of the body returns: a parameter by name (as a value of its type), an integer
    // literal (as an INT), or the value of an expression (as a DOUBLE).
    enum class Returns : std::uint8_t { Parameter, Literal, Expression };

    // One line of the body: when its condition (conditionLength 0: none) is not 0, the call
    // returns parameter (from 0), literal, or the value code.
    struct Step {
        std::uint8_t conditionStart, conditionLength;
        std::uint8_t valueStart, valueLength;
        Returns returns;
        std::uint8_t parameter;
        std::int32_t literal;
    };

    // Name operands refer to parameters (Instruction::index from 0); Call operands to callees.
    struct Plan {
        const Variable* label;
        std::uint32_t labelLine;
        const Variable* parameters;  // the label's parameter template when worked out
        // The globals generation at which the plan was found to fit its label: a plan is
        // worked out again once the globals changed, since a label may have been declared anew.
        std::uint64_t checkedGeneration;
        State state;
        std::uint8_t attempts;
        std::uint8_t stops;
        std::uint8_t parameterCount;
        std::uint8_t parameterTypes[kParametersMax];
        std::uint8_t stepCount;
        Step steps[kStepsMax];
        std::uint8_t codeLength;
        Instruction code[kCodeMax];
        std::uint8_t calleeCount;
        char calleeNames[kCalleesMax][kNameMax + 1];
        // The plans the callee names led to while globalGeneration was calleesGeneration (0:
        // not looked up); null where a name led to no subroutine that can run as a plan.
        Plan* callees[kCalleesMax];
        std::uint64_t calleesGeneration;
    };

    PureSubroutines() = default;
    PureSubroutines(const PureSubroutines&) = delete;
    PureSubroutines& operator=(const PureSubroutines&) = delete;

    // Forgets every plan (the program's lines changed).
    void clear() { planCount = 0; }
    // The plan of the subroutine whose label stands on line labelLine, or null.
    Plan* planOf(std::uint32_t labelLine) {
        for (int i = 0; i < planCount; ++i)
            if (plans[i].labelLine == labelLine) return &plans[i];
        return nullptr;
    }

    Plan plans[kPlansMax];
    int planCount = 0;
    // Calls running the general way after a stopped run: no plan runs inside them.
    int generalDepth = 0;
};

}  // namespace kestrun
