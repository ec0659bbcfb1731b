// Subroutines made only of "IF condition THEN RETURN value" lines and a last RETURN, over numeric
// parameters: their calls run as plain computations once every line of the body has run, and must
// end exactly as the general way of running the lines ends: the same values, the same values left
// in the result variables, the same error on the same line, the same depth limit. Each program
// calls the subroutine from a loop, so that later calls find the body worked out.
#include <gtest/gtest.h>

#include "core_harness.h"
#include "program_case.h"

namespace kestrun::test {
namespace {

using PureCase = ProgramValuesCase;

class PureSubroutines : public ::testing::TestWithParam<PureCase> {};

TEST_P(PureSubroutines, EndAsTheGeneralWayEnds) { expectProgramOutcome(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Results, PureSubroutines,
    ::testing::Values(
        PureCase{"Fibonacci",
                 "DECLARE fib(n:INT)\nDIM t : DOUBLE\nt = 0\nFOR i, 10, 20, 5\nt = t * 100000 + fib(i + 0)\nNEXT i\n"
                 "END\nSUB fib\nIF n < 2 THEN RETURN n\nRETURN fib(n - 1) + fib(n - 2)\n",
                 0, 0, {{"t", "550061006765"}}},
        // Mutual recursion through a call that is the whole value.
        PureCase{"MutualRecursion",
                 "DECLARE ev(n:INT)\nDECLARE od(n:INT)\nt = 0\nFOR i, 1, 4\nt = t * 10 + ev(i + 6)\nNEXT i\nEND\n"
                 "SUB ev\nIF n = 0 THEN RETURN 1\nRETURN od(n - 1) + 0\n"
                 "SUB od\nIF n = 0 THEN RETURN 0\nRETURN ev(n - 1) + 0\n",
                 0, 0, {{"t", "101"}}},
        // Each kind of return, a negated call, a missing argument (0) and the result variables:
        // SYSTEM_INT0 keeps the last INT parameter returned, SYSTEM_DOUBLE0 the last DOUBLE
        // parameter or expression.
        PureCase{"ReturnKindsAndResultVariables",
                 "DECLARE h(a:INT, b:DOUBLE)\nDECLARE k(a:INT)\nDIM t, d : DOUBLE\nt = 0\nFOR i, 1, 5\n"
                 "t = t * 100 - h(i + 0, i * 2.5)\nNEXT i\nt = t - h(5 + 0)\nt = t + h(0 - 9, 1 + 0)\n"
                 "x = SYSTEM_INT0\nt = t + h(4 + 0, 10 + 0)\nd = SYSTEM_DOUBLE0\nEND\n"
                 "SUB h\nIF a = 1 THEN RETURN b\nIF a < 0 THEN RETURN a\nIF a = 2 THEN RETURN 7\n"
                 "IF a = 3 THEN RETURN k(a + 1) * 2\nIF a = 4 THEN RETURN k(a + 0) - b\n"
                 "RETURN 0 - k(b + a) + 0.5\nSUB k\nRETURN a * 3\n",
                 0, 0, {{"t", "-257240142"}, {"x", "-9"}, {"d", "2"}}},
        // A fraction goes the general way, which truncates it for an INT parameter and keeps it
        // for a DOUBLE one.
        PureCase{"FractionArgument",
                 "DECLARE f(n:INT)\nDECLARE g(x:DOUBLE)\nDIM t : DOUBLE\nt = 0\nFOR i, 1, 3\n"
                 "t = t * 100 + f(i * 7) + g(i * 2 + 1)\nNEXT i\nEND\n"
                 "SUB f\nIF n < 1 THEN RETURN 0\nRETURN f(n / 2) + 1\nSUB g\nIF x < 2 THEN RETURN x * 10\n"
                 "RETURN g(x / 2) + 1\n",
                 0, 0, {{"t", "191874.5"}}},
        // A parameter hidden by a built-in variable of its name reads the built-in one.
        PureCase{"ParameterNamedLikeABuiltIn",
                 "DECLARE f(system_stdin0:INT)\nt = 0\nFOR i, 1, 3\nt = t * 10 + f(i + 0)\nNEXT i\nEND\n"
                 "SUB f\nIF system_stdin0 = 3 THEN RETURN 1\nRETURN 0\n",
                 0, 0, {{"t", "0"}}},
        // A recursion deeper than a computation is let go runs the general way to its end.
        PureCase{"DeepButWithinTheLimits",
                 "DECLARE s(n:INT)\nDIM t : DOUBLE\nt = 0\nFOR i, 1, 3\nt = t + s(i * 500)\nNEXT i\nEND\n"
                 "SUB s\nIF n = 0 THEN RETURN 0\nRETURN s(n - 1) + n\n",
                 0, 0, {{"t", "1751500"}}}),
    programCaseName);

INSTANTIATE_TEST_SUITE_P(
    Errors, PureSubroutines,
    ::testing::Values(
        // A division by zero deep inside names the line it is on.
        PureCase{"DivisionByZeroInside",
                 "DECLARE f(n:INT)\nt = 0\nFOR i, 1, 3\nt = t * 10 + f(2 - i)\nNEXT i\nEND\n"
                 "SUB f\nIF n < 0 THEN RETURN 1 / (n + 1)\nRETURN f(n - 1) + 1\n",
                 8, 8, {{"t", "0"}}},
        // A recursion without end stops with 34 on its line.
        PureCase{"EndlessRecursion",
                 "DECLARE f(n:INT)\nt = 0\nFOR i, 1, 2\nt = t + f(i + 0)\nNEXT i\nEND\n"
                 "SUB f\nIF n < 0 THEN RETURN 0\nRETURN f(n + 1) + 1\n",
                 34, 9, {{"t", "0"}}},
        // A global made between two calls: the plan is checked again and still holds.
        PureCase{"GlobalMadeBetweenCalls",
                 "DECLARE f(n:INT)\nt = 0\nFOR i, 1, 3\nt = t * 100 + f(i + 0)\nIF i = 2\nDIM g : INT\nENDIF\n"
                 "NEXT i\nEND\nSUB f\nIF n > 2 THEN RETURN f(n - 1) * 2\nRETURN n\n",
                 0, 0, {{"t", "10204"}}}),
    programCaseName);

}  // namespace
}  // namespace kestrun::test
