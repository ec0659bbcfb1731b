// What the interpreter remembers between runs of the same line (where names were found, compiled
// expressions, parsed lines, where blocks end) is forgotten whenever it could be wrong: a variable
// created, deleted or shadowed between two runs of a line, a type that changes under a name, the
// scopes of a recursion that runs the same expression at every depth, a name on a line of its own
// that stops being a subroutine, a jump target shadowed, a block entered by a jump into its middle.
#include <gtest/gtest.h>

#include "core_harness.h"
#include "program_case.h"

namespace kestrun::test {
namespace {

using CacheCase = ProgramValuesCase;

class CachedLookups : public ::testing::TestWithParam<CacheCase> {};

TEST_P(CachedLookups, EndAsExpected) { expectProgramOutcome(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Names, CachedLookups,
    ::testing::Values(
        // The line reads the global x, then the local x that shadows it, in each of two calls
        // (whose locals are gone between them).
        CacheCase{"ShadowedThenReleased",
                  "x = 1\nt = 0\nGOSUB f\nGOSUB f\nu = x + 1\nEND\n"
                  "SUB f\nFOR i, 1, 2\nt = t * 100 + x + 1\nIF i = 1\nDIM x : INT\nx = 41\nENDIF\nNEXT i\nRETURN\n",
                  0, 0, {{"t", "2420242"}, {"u", "2"}}},
        // The second run of the line meets a name that is gone.
        CacheCase{"DeletedBetweenRuns", "x = 5\nFOR i, 1, 2\ny = x * 2\nIF i = 1 THEN DELETE x\nNEXT i\n", 10, 3,
                  {{"y", "10"}}},
        // Deleted, then made again with another type.
        CacheCase{"DeletedAndMadeAgain",
                  "x = 5\nFOR i, 1, 2\ny = y * 100 + x * 2\nIF i = 1\nDELETE x\nDIM x : DOUBLE\nx = 1.5\nENDIF\nNEXT i\n",
                  0, 0, {{"y", "1003"}}},
        // A local STRING shadows a numeric global: the same text no longer adds numbers.
        CacheCase{"ShadowedByAnotherType",
                  "x = 3\ny = 0\nGOSUB f\nEND\nSUB f\nFOR i, 1, 2\ny = x + 1\nIF i = 1\nDIM x : STRING\nENDIF\nNEXT i\n"
                  "RETURN\n",
                  1, 7, {{"y", "4"}}},
        // The same expressions at every depth of a recursion, each with its own n.
        CacheCase{"RecursionThroughTheSameExpression",
                  "DECLARE r(n:INT)\ns = 0\nr(4)\nEND\nSUB r\ns = s * 10 + n\nIF n > 1 THEN r(n - 1)\ns = s * 10 + n\n"
                  "RETURN\n",
                  0, 0, {{"s", "43211234"}}},
        // A name that is no variable on the first run is a subroutine called for its value; once
        // a variable of that name exists in the current scope, the variable is read.
        CacheCase{"SubroutineThenVariable",
                  "DECLARE g()\nt = 0\nGOSUB f\nEND\nSUB f\nFOR i, 1, 2\nt = t * 10 + g + 1\nIF i = 1\nDIM g : INT\n"
                  "g = 5\nENDIF\nNEXT i\nRETURN\nSUB g\nRETURN 2\n",
                  0, 0, {{"t", "36"}}}),
    programCaseName);

INSTANTIATE_TEST_SUITE_P(
    Lines, CachedLookups,
    ::testing::Values(
        // A line holding only a name calls the subroutine; once a local variable has the name,
        // the same line is no call (1).
        CacheCase{"CallLineMeetsAVariable",
                  "DECLARE g()\nt = 0\nGOSUB f\nEND\nSUB f\nFOR i, 1, 2\ng\nIF i = 1\nDIM g : INT\nENDIF\nNEXT i\n"
                  "RETURN\nSUB g\nt = t + 1\nRETURN\n",
                  1, 7, {{"t", "1"}}},
        // The jump target shadowed by a local INT: the same jump line fails with 14.
        CacheCase{"JumpTargetShadowed",
                  "t = 0\nGOSUB f\nEND\nSUB f\nFOR i, 1, 2\nGOTO here\nhere:\nt = t + 1\nIF i = 1\nDIM here : INT\n"
                  "ENDIF\nNEXT i\nRETURN\n",
                  14, 6, {{"t", "1"}}},
        // Jumps into the middle of a block on alternate passes: the ELSE reached from inside
        // the true branch skips to the ENDIF, the false condition finds the ELSE, on every pass.
        CacheCase{"JumpIntoTheMiddleOfABlock",
                  "n = 0\nFOR i, 1, 4\nIF i % 2 = 0\nGOTO inside\nENDIF\nIF i > 5\nn = n + 100\ninside:\nn = n + 1\n"
                  "ELSE\nn = n + 10\nENDIF\nNEXT i\n",
                  0, 0, {{"n", "22"}}},
        // The same loops and conditionals run many times over, nested.
        CacheCase{"NestedBlocksRunAgain",
                  "n = 0\nFOR i, 1, 3\nj = 0\nWHILE j < i\nj = j + 1\nIF j = 2\nn = n + 10\nELSE\nn = n + 1\nENDIF\n"
                  "DO\nn = n + 100\nUNTIL 1\nSELECT j\nCASE 1\nn = n + 1000\nCASE 2\nn = n + 2000\nENDSELECT\nWEND\n"
                  "NEXT i\n",
                  0, 0, {{"n", "7624"}}}),
    programCaseName);

}  // namespace
}  // namespace kestrun::test
