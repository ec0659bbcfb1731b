// The conditional wait: lets events be delivered until a condition holds.
#include "kestrun.h"
#include "results.h"

namespace kestrun {

namespace {
constexpr std::uint16_t kEventWaitCode = 12;
}  // namespace

// One argument, the condition (else 1). The condition is evaluated; a non-zero value ends the
// statement, an evaluation error fails it; otherwise one pass of the event wait runs (through the
// handler table, with no argument, so the pass sleeps until a message arrives and lets it be
// delivered, and the handlers it runs may change what the condition reads). A pass that stops the
// run (an error in a handler) ends the wait: successfully unless errorCode is set.
Statement* Kestrun::CmdWaitForCondition(Statement* st) {
    if (st->argCount != 1) return failStatement(*this, 1);
    // The argument's text stays in its slot; only the count tells the wait pass there is none.
    st->argCount = 0;
    for (;;) {
        const double condition = evaluateExpression(st->args[0]);
        if (errorCode || condition != 0) break;
        if (!(this->*handlers[kEventWaitCode])(st)) break;
    }
    st->argCount = 1;
    return errorCode ? nullptr : st;
}

}  // namespace kestrun
