// The binary operators of compiled forms, applied as the evaluator applies them.
#pragma once
#include <cstdint>

#include "expression_internal.h"

namespace kestrun {

// Applies the evaluator's one-byte operator code to a and b into r: the commonest operators
// inline, the rest as the evaluator applies them. False, with r unspecified, when the operator
// fails (a division by zero): the text then goes to the evaluator, which reports it.
inline bool applyCompiledOperator(unsigned char code, double a, double b, double& r) {
    switch (code) {
        case '+': r = a + b; return true;
        case '-': r = a - b; return true;
        case '*': r = a * b; return true;
        case '<': r = a < b; return true;
        case '>': r = a > b; return true;
        case '=': r = a == b; return true;
        case '%':
            // Both within 32 bits: the remainder of the truncated values, as the evaluator's
            // 64-bit one gives it.
            if (a > -2147483648.0 && a < 2147483648.0 && b > -2147483648.0 && b < 2147483648.0) {
                const std::int32_t x = static_cast<std::int32_t>(a);
                const std::int32_t y = static_cast<std::int32_t>(b);
                if (y != 0) {
                    r = y == -1 ? 0.0 : static_cast<double>(x % y);
                    return true;
                }
            }
            break;
        default: break;
    }
    double result = 0;
    if (applyNumericOperator(code, a, b, result) != 0) return false;
    r = result;
    return true;
}

}  // namespace kestrun
