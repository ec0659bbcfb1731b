// Calls of subroutines made straight from an expression, the direct form of RETURN lines, the
// compiled arguments of a call, and names found again at the same place of a subroutine scope of
// the same shape: each gives what the general way of building a call statement, parsing a
// RETURN line and looking names up gives, including errors and the order of side effects.
#include <gtest/gtest.h>

#include "core_harness.h"
#include "program_case.h"

namespace kestrun::test {
namespace {

using CallCase = ProgramValuesCase;

class DirectCalls : public ::testing::TestWithParam<CallCase> {};

TEST_P(DirectCalls, EndAsExpected) { expectProgramOutcome(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Binding, DirectCalls,
    ::testing::Values(
        // An integer argument reaches each numeric parameter type as a number argument would
        // (a WORD keeps the low 16 bits).
        CallCase{"IntegerIntoEachType",
                 "DECLARE f(a:INT, b:DOUBLE, c:WORD, d:FLOAT, e:INT64)\nDIM ga, gb, gc, gd, ge : DOUBLE\n"
                 "r = f(1 + 1, 2 + 1, 70000 + 0, 3 + 1, 5 + 0)\nEND\n"
                 "SUB f\nga = a\ngb = b\ngc = c\ngd = d\nge = e\nRETURN a + b + c + d + e\n",
                 0, 0, {{"ga", "2"}, {"gb", "3"}, {"gc", "4464"}, {"gd", "4"}, {"ge", "5"}, {"r", "4478"}}},
        // A fraction is written with its digits: the INT parameter takes it truncated.
        CallCase{"FractionGoesTheGeneralWay",
                 "DECLARE f(a:INT, b:DOUBLE)\nDIM ga, gb : DOUBLE\nr = f(1 / 2, 1 / 2)\nEND\n"
                 "SUB f\nga = a\ngb = b\nRETURN b * 2\n",
                 0, 0, {{"ga", "0"}, {"gb", "0.5"}, {"r", "1"}}},
        // Beyond 32 bits the argument is an INT64, which an INT parameter refuses.
        CallCase{"Beyond32BitsIntoInt", "DECLARE f(a:INT)\nr = f(3000000000 + 0)\nEND\nSUB f\nRETURN a\n", 14, 2,
                 {}},
        CallCase{"Beyond32BitsIntoDouble",
                 "DECLARE f(a:DOUBLE)\nDIM r : DOUBLE\nr = f(3000000000 + 0)\nEND\nSUB f\nRETURN a\n", 0, 0,
                 {{"r", "3000000000"}}},
        // Missing arguments leave their parameters 0 (also after a call that set them), extra
        // ones are not bound.
        CallCase{"ArgumentCounts",
                 "DECLARE f(a:INT, b:INT)\nr = f(1 + 0, 99 + 0)\nq = f(1 + 0)\nw = f(1 + 0, 2 + 0, 3 + 0)\nEND\n"
                 "SUB f\nRETURN a * 100 + b\n",
                 0, 0, {{"r", "199"}, {"q", "100"}, {"w", "102"}}},
        // A parenthesised name stays a variable argument: the POINTER parameter designates it.
        CallCase{"ParenthesisedNameIsAVariable",
                 "DECLARE setp(q:POINTER)\nDIM x : INT\nx = 1\nr = setp((x))\nEND\nSUB setp\n#q = 5\nRETURN 0\n", 0,
                 0, {{"x", "5"}}},
        // An argument that reads a string is no number.
        CallCase{"StringArgumentFails",
                 "DECLARE f(a:INT)\nDIM s : STRING\ns = \"7\"\nr = f(s + 1)\nEND\nSUB f\nRETURN a\n", 1, 4, {}},
        CallCase{"ElementArguments",
                 "DECLARE f(a:INT)\nDIM m[4] : INT\nm[1] = 10\nm[2] = 20\nr = f(m[1] + 0) + f(m[2] + 0)\nEND\n"
                 "SUB f\nRETURN a\n",
                 0, 0, {{"r", "30"}}}),
    programCaseName);

INSTANTIATE_TEST_SUITE_P(
    Order, DirectCalls,
    ::testing::Values(
        // Calls run left to right.
        CallCase{"CallsLeftToRight",
                 "DECLARE f(a:INT)\nDECLARE g(a:INT)\nt = 0\nr = f(1 + 0) + g(2 + 0)\nEND\n"
                 "SUB f\nt = t * 10 + 1\nRETURN a\nSUB g\nt = t * 10 + 2\nRETURN a * 10\n",
                 0, 0, {{"r", "21"}, {"t", "12"}}},
        // Every argument is computed before the first call: g gets y as it was before f.
        CallCase{"ArgumentsBeforeCalls",
                 "DECLARE f(a:INT)\nDECLARE g(a:INT)\ny = 1\nr = f(y + 0) + g(y + 0)\nEND\n"
                 "SUB f\ny = 50\nRETURN a\nSUB g\nRETURN a * 10\n",
                 0, 0, {{"r", "11"}, {"y", "50"}}},
        // A name beside the calls is read after them.
        CallCase{"NamesAfterCalls", "DECLARE f(a:INT)\ny = 1\nr = f(1 + 0) + y * 2\nEND\nSUB f\ny = 50\nRETURN a\n", 0,
                 0, {{"r", "101"}}},
        // A string result joins the text as it would from a built call.
        CallCase{"StringResult",
                 "DIM s : STRING\nDECLARE g(a:INT)\ns = g(1 + 0) + \"x\"\nEND\nSUB g\nDIM t : STRING\nt = \"ab\"\n"
                 "RETURN t\n",
                 0, 0, {{"s", "abx"}}}),
    programCaseName);

INSTANTIATE_TEST_SUITE_P(
    Errors, DirectCalls,
    ::testing::Values(
        // An error inside the called subroutine names its line there.
        CallCase{"InsideTheCallee", "DECLARE f(a:INT)\nr = f(1 + 0)\nEND\nSUB f\nx = 1\nRETURN nosuch + a\n", 10, 6,
                 {}},
        // The called name becomes an array in the calling scope between two runs of the line.
        CallCase{"CalledNameShadowed",
                 "DECLARE g(a:INT)\nt = 0\nGOSUB h\nEND\nSUB h\nFOR i, 1, 2\nt = t * 10 + g(i + 0) + 1\nIF i = 1\n"
                 "DIM g[5] : INT\nENDIF\nNEXT i\nRETURN\nSUB g\nRETURN a\n",
                 1, 7, {}},
        // A recursion without end stops with 34, not with the machine stack.
        CallCase{"EndlessRecursion", "DECLARE f(n:INT)\nr = f(1 + 0)\nEND\nSUB f\nRETURN f(n + 1) + 0\n", 34, 5, {}}),
    programCaseName);

INSTANTIATE_TEST_SUITE_P(
    Returns, DirectCalls,
    ::testing::Values(
        // Each kind of value: a plain INT name, a DOUBLE name, a numeric expression, a string
        // expression, a number, and none.
        CallCase{"EachKindOfValue",
                 "DECLARE fi(n:INT)\nDECLARE fd(n:INT)\nDECLARE fx(n:INT)\nDECLARE fs(n:INT)\nDECLARE fl(n:INT)\n"
                 "DECLARE fn(n:INT)\nDIM s : STRING\nDIM b, c : DOUBLE\na = fi(2 + 0)\nb = fd(2 + 0)\nc = fx(2 + 0)\n"
                 "s = fs(2 + 0)\nd = fl(2 + 0)\ne = fn(2 + 0) + 1\nEND\n"
                 "SUB fi\nRETURN n\nSUB fd\nDIM d : DOUBLE\nd = n / 4\nRETURN d\nSUB fx\nRETURN n + 0.5\n"
                 "SUB fs\nDIM t : STRING\nt = \"ab\"\nRETURN t + \"c\"\nSUB fl\nRETURN 7\nSUB fn\nRETURN\n",
                 0, 0, {{"a", "2"}, {"b", "0.5"}, {"c", "2.5"}, {"s", "abc"}, {"d", "7"}, {"e", "1"}}},
        CallCase{"OutsideASubroutine", "x = 3\nRETURN x\n", 35, 2, {}},
        CallCase{"OutsideASubroutineAfterThen", "x = 3\nIF x = 3 THEN RETURN x\n", 35, 2, {}},
        // An error in the value names the RETURN line.
        CallCase{"ValueFails", "DECLARE f(a:INT)\nr = f(1 + 0)\nEND\nSUB f\nx = 1\nRETURN nosuch * 2\n", 10, 6, {}},
        // A return from inside a loop drops the loop's frame: the caller's loop runs as usual.
        CallCase{"FromInsideALoop",
                 "DECLARE f(a:INT)\nr = f(5 + 0)\ns = 0\nFOR j, 1, 3\ns = s + j\nNEXT j\nEND\n"
                 "SUB f\nFOR i, 1, a\nIF i = 2 THEN RETURN i * 10 + 0\nNEXT i\nRETURN 0\n",
                 0, 0, {{"r", "20"}, {"s", "6"}}}),
    programCaseName);

INSTANTIATE_TEST_SUITE_P(
    ScopeShapes, DirectCalls,
    ::testing::Values(
        // A parameter deleted inside each call: the global of that name is read after it.
        CallCase{"ParameterDeletedInsideACall",
                 "DECLARE f(n:INT)\nn = 100\nt = 0\nr = f(1 + 0)\nr = f(2 + 0)\nEND\n"
                 "SUB f\nt = t * 1000 + n\nDELETE n\nt = t * 1000 + n\nRETURN 0\n",
                 0, 0, {{"t", "1100002100"}}},
        // A local made in each call shadows the global read before it, in that call only.
        CallCase{"LocalShadowsAGlobal",
                 "DECLARE f(n:INT)\nx = 5\nt = 0\nr = f(1 + 0)\nr = f(2 + 0)\nEND\n"
                 "SUB f\nt = t * 100 + x + n\nDIM x : INT\nx = 7\nt = t * 100 + x + n\nRETURN 0\n",
                 0, 0, {{"t", "6080709"}}},
        // A global read in each call is deleted between two calls.
        CallCase{"GlobalDeletedBetweenCalls",
                 "DECLARE f(n:INT)\nx = 5\nt = 0\nr = f(1 + 0)\nDELETE x\nr = f(2 + 0)\nEND\n"
                 "SUB f\nt = t * 10 + x + n\nRETURN 0\n",
                 10, 9, {{"t", "6"}}},
        // The same expression text in two subroutines whose parameters come in another order.
        CallCase{"SameTextOtherParameterOrder",
                 "DECLARE f(a:INT, b:INT)\nDECLARE g(b:INT, a:INT)\nDIM t : DOUBLE\nt = 0\nFOR i, 1, 2\n"
                 "t = t * 1000 + f(10 + 0, 3 + 0)\nt = t * 1000 + g(10 + 0, 3 + 0)\nNEXT i\nEND\n"
                 "SUB f\nRETURN a - b + 100\nSUB g\nRETURN a - b + 100\n",
                 0, 0, {{"t", "107093107093"}}}),
    programCaseName);

}  // namespace
}  // namespace kestrun::test
