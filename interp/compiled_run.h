// The run of a compiled expression (compiled_expressions.h), inline so that the direct forms of
// lines (fast_lines.h) and of string operands evaluate their numbers without a call.
#pragma once
#include <cstdint>

#include "compiled_expressions.h"
#include "compiled_operators.h"
#include "expression_internal.h"
#include "kestrun.h"

namespace kestrun {

[[gnu::always_inline]] inline bool Kestrun::runCompiledExpression(CompiledExpressionCache::Entry& entry, double& value) {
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
    if (!e->hasSteps) return false;
    double* const slot = e->frame;
    Variable* array = nullptr;
    std::uint8_t* element = nullptr;
    for (int i = 0; i < e->nameCount; ++i) {
        NameBinding& b = e->names[i];
        refreshBinding(b, e->text);
        if (b.open) {
            if (!(element = elementOf(b))) return false;
            array = b.variable;
            slot[i] = numberAt(array->type, element);
            continue;
        }
        const Variable* v = b.variable;
        if (!readsAsNumber(v)) return false;
        slot[i] = numberOfVariable(v);
    }
    for (int i = 0; i < e->constantCount; ++i) slot[e->nameCount + i] = constants[e->constantIndex[i]];

    const CompiledExpressionCache::Step* const end = e->steps + e->stepCount;
    for (const CompiledExpressionCache::Step* s = e->steps; s != end; ++s) {
        const double a = slot[s->a], b = slot[s->b];
        switch (s->operatorCode) {
            case CompiledExpressionCache::kNegateStep: slot[s->result] = -a; break;
            case '+': slot[s->result] = a + b; break;
            case '-': slot[s->result] = a - b; break;
            case '*': slot[s->result] = a * b; break;
            default:
                if (!applyCompiledOperator(s->operatorCode, a, b, slot[s->result])) return false;
                break;
        }
    }
    if (array) array->data = element;
    value = slot[e->resultSlot];
    return true;
}

}  // namespace kestrun
