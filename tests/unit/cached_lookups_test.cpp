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
        // A global read in every call is deleted inside one: the next call does not find it.
        CacheCase{"GlobalDeletedInsideACall",
                  "DECLARE f()\nx = 5\nt = 0\nf()\nf()\nEND\nSUB f\nt = t + x\nDELETE x\nRETURN\n", 10, 8,
                  {{"t", "5"}}},
        // The first global, where the globals' chain starts, is deleted inside a call; the names
        // after it are still found, the deleted one is not.
        CacheCase{"FirstGlobalDeletedInsideACall",
                  "a = 1\nb = 2\nt = 0\nDECLARE f()\nf()\nf()\nEND\nSUB f\nt = t + b\nIF t = 2 THEN DELETE a\n"
                  "IF t = 4 THEN u = a\nRETURN\n",
                  10, 11, {{"t", "4"}}},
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
                  0, 0, {{"n", "7624"}}},
        // A block IF true on its first passes finds its ELSE the first time it is false
        // (a single-line IF in the branch opens no block); with no ELSE or ENDIF at all, the
        // first false pass stops with 17 on the IF.
        CacheCase{"FalseBranchFoundAfterTruePasses",
                  "n = 0\nFOR i, 1, 4\nIF i < 3\nn = n + 1\nIF i = 1 THEN n = n + 100\nIF i > 0\nn = n + 10\nENDIF\n"
                  "ELSE\nn = n + 1000\nENDIF\nNEXT i\n",
                  0, 0, {{"n", "2122"}}},
        CacheCase{"NoEndFoundAfterTruePasses", "n = 0\nFOR i, 1, 3\nIF i < 3\nn = n + 1\nNEXT i\n", 17, 3,
                  {{"n", "2"}}}),
    programCaseName);

// Lines that run in a direct form (numeric assignments, NEXT, IF over a numeric condition) act
// only while everything is as on their first run; any change sends the line the general way,
// which gives the same values and the same errors as before.
INSTANTIATE_TEST_SUITE_P(
    DirectLines, CachedLookups,
    ::testing::Values(
        // The target is deleted after the first run; the second run declares it again.
        CacheCase{"AssignmentTargetDeleted", "y = 1\nFOR i, 1, 2\ny = i * 2\nIF i = 1 THEN DELETE y\nNEXT i\n", 0, 0,
                  {{"y", "4"}}},
        // The target comes back as a STRING: a number cannot go there (11).
        CacheCase{"AssignmentTargetBecomesAString",
                  "y = 0\nFOR i, 1, 2\ny = i * 2\nIF i = 1\nDELETE y\nDIM y : STRING\nENDIF\nNEXT i\n", 11, 3,
                  {{"i", "2"}}},
        // An element index that leaves the array on a later run fails as the general path does.
        CacheCase{"ElementTargetOutOfRange", "DIM a[3] : INT\nFOR i, 0, 3\na[i] = i + 1\nNEXT i\n", 7, 3,
                  {{"a[2]", "3"}}},
        // The index variable comes back as a DOUBLE, which indexes nothing (14).
        CacheCase{"ElementIndexChangesType",
                  "DIM a[3] : INT\nk = 1\nFOR i, 1, 2\na[k] = 5 * i\nIF i = 1\nDELETE k\nDIM k : DOUBLE\nk = 2\nENDIF\n"
                  "NEXT i\n",
                  14, 4, {{"a[1]", "5"}}},
        // Second runs store as the first: a fraction into an INT truncated toward zero, one out
        // of its range as the integer indefinite, a literal beyond 32 bits as its low bits.
        CacheCase{"IntegerStoresOnLaterRuns",
                  "DIM a[3] : INT\nDIM t, u : INT\nFOR i, 1, 2\nt = i * 1500000000 - 0.5\n"
                  "u = 0 - i * 1000000000 - 0.5\na[i] = 4294967301\nNEXT i\n",
                  0, 0, {{"t", "-2147483648"}, {"u", "-2000000000"}, {"a[1]", "5"}, {"a[2]", "5"}}},
        // A value that reads the element it is stored into, and another element of the array.
        CacheCase{"ElementReadWhileStored",
                  "DIM a[4] : INT\nDIM j : INT\na[0] = 1\nFOR i, 1, 3\nj = i - 1\na[i] = a[j] * 2 + 1\nNEXT i\n", 0, 0,
                  {{"a[3]", "15"}}},
        // The loop variable made again inside the loop holds no loop: NEXT fails with 14.
        CacheCase{"LoopVariableMadeAgain", "FOR i, 1, 3\nIF i = 2\nDELETE i\nDIM i : INT\nENDIF\nNEXT i\n", 14, 6,
                  {}},
        // A division by zero on a later run of the same line.
        CacheCase{"OperatorFailsOnALaterRun", "FOR i, 1, 2\ny = 10 / (2 - i)\nNEXT i\n", 8, 2, {{"y", "10"}}},
        // The statement after THEN stores into the global, then into a local that shadows it.
        CacheCase{"SingleLineTargetShadowed",
                  "c = 0\nGOSUB f\nEND\nSUB f\nFOR i, 1, 2\nIF i > 0 THEN c = c + 1\nIF i = 1\nDIM c : INT\nENDIF\n"
                  "NEXT i\nRETURN\n",
                  0, 0, {{"c", "1"}}},
        // Both parts of a single-line IF with ELSE, and a THEN part that is no assignment.
        CacheCase{"SingleLineBothParts",
                  "a = 0\nb = 0\nFOR i, 1, 4\nIF i % 2 = 1 THEN a = a + i ELSE b = b + i\nIF i = 4 THEN GOTO out\nNEXT i\n"
                  "out:\n",
                  0, 0, {{"a", "4"}, {"b", "6"}, {"i", "4"}}},
        // The statement after THEN is a return, at every depth of a recursion.
        CacheCase{"SingleLineReturnInARecursion",
                  "DECLARE f(n:INT)\nr = f(10)\nEND\nSUB f\nIF n < 2 THEN RETURN n\nRETURN f(n - 1) + f(n - 2)\n", 0, 0,
                  {{"r", "55"}}},
        // A condition calling a string function fails on a later run as the general path fails.
        CacheCase{"StringConditionFailsOnALaterRun",
                  "DIM s : STRING\ns = \"abc\"\nc = 0\nFOR i, 1, 2\nIF MID(s, 2 - i, 1) = \"a\" THEN c = c + 1\nNEXT i\n", 46,
                  5, {{"c", "1"}}},
        // A name in a string condition that is a subroutine, not a variable: no string is made of
        // it (1), on the first run as on any later one.
        CacheCase{"StringConditionNameIsASubroutine",
                  "DECLARE g()\nt = 0\nGOSUB f\nEND\nSUB f\nFOR i, 1, 2\nIF LEFT(\"ab\", g) = \"a\" THEN t = t + 10\n"
                  "IF i = 1\nDIM g : INT\ng = 2\nENDIF\nNEXT i\nRETURN\nSUB g\nt = t + 1\nRETURN 1\n",
                  1, 7, {{"t", "0"}}},
        // A condition whose name becomes a STRING: the comparison of a string with a number fails.
        CacheCase{"ConditionNameBecomesAString",
                  "x = 1\nFOR i, 1, 2\nIF x > 0\nn = i\nENDIF\nIF i = 1\nDELETE x\nDIM x : STRING\nENDIF\nNEXT i\n",
                  1, 3, {{"n", "1"}}},
        // Direct lines run one after another without going back to the run loop: the line after
        // such a run fails on its own line, in the main program and in a subroutine, and a
        // subroutine whose lines before its RETURN are all direct returns what they computed.
        CacheCase{"FailureAfterARunOfDirectLines",
                  "a = 0\nFOR i, 1, 3\na = a + i\nb = a * 2\nNEXT i\nc = 1 / (a - 6)\n", 8, 6,
                  {{"a", "6"}, {"b", "12"}}},
        CacheCase{"FailureInASubroutineAfterDirectLines",
                  "q = 0\nDECLARE f(n:INT)\nr = f(2)\nEND\nSUB f\nq = n * 2\nq = q + 1\nq = 1 / (n - 2)\nRETURN q\n", 8, 8,
                  {{"q", "5"}}},
        CacheCase{"SubroutineOfDirectLines",
                  "DECLARE f(n:INT)\nt = 0\nFOR i, 1, 3\nt = t + f(i)\nNEXT i\nEND\nSUB f\nq = n * 2 + 1\nq = q * 3\n"
                  "RETURN q\n",
                  0, 0, {{"t", "45"}}},
        // The numbers of a compiled expression are kept with it; each line keeps its own.
        CacheCase{"NumbersOfEachExpressionKept",
                  "DIM d : DOUBLE\nd = 0.25\nFOR i, 1, 3\nx = i * 2 + 1\ny = d * 4 - 0.5\nz = x * 10 + y * 2 + 7\nNEXT i\n",
                  0, 0, {{"x", "7"}, {"y", "0.5"}, {"z", "78"}}}),
    programCaseName);

// The length of a string is kept between statements that cannot write strings; every way of
// shortening a string in between makes the next MID see the new end: an assignment, a write
// through a pointer, a write through a parameter that shares the string, and elements of one
// string array, each with its own length.
INSTANTIATE_TEST_SUITE_P(
    StringLengths, CachedLookups,
    ::testing::Values(
        CacheCase{"ShortenedByAssignment",
                  "DIM s, a, b : STRING\ns = \"abcdefgh\"\na = MID(s, 6, 1)\ns = \"ab\"\nb = MID(s, 6, 1)\n", 0, 0,
                  {{"a", "f"}, {"b", ""}}},
        CacheCase{"ShortenedInALoop",
                  "DIM s, r : STRING\ns = \"abcdefgh\"\nr = \"\"\nFOR i, 1, 3\nr = r + MID(s, 6, 1) + \".\"\n"
                  "IF i = 1 THEN s = \"ab\"\nIF i = 2 THEN s = \"abcdefgh\"\nNEXT i\n",
                  0, 0, {{"r", "f..f."}}},
        CacheCase{"ShortenedThroughAPointer",
                  "DIM s, a, b : STRING\nDIM p : POINTER\ns = \"abcdefgh\"\na = MID(s, 6, 1)\np = s\n#p = \"ab\"\n"
                  "b = MID(s, 6, 1)\n",
                  0, 0, {{"a", "f"}, {"b", ""}}},
        CacheCase{"ShortenedThroughAParameter",
                  "DIM s, a, b : STRING\nDECLARE shorten(t:STRING)\ns = \"abcdefgh\"\na = MID(s, 6, 2)\nshorten(s)\n"
                  "b = MID(s, 6, 2) + LEFT(s, 3)\nEND\nSUB shorten\nt = \"xyz\"\nRETURN\n",
                  0, 0, {{"a", "fg"}, {"b", "xyz"}}},
        CacheCase{"ElementsOfOneArray",
                  "DIM sa[2] : STRING\nDIM g : STRING\nsa[0] = \"abcdefgh\"\nsa[1] = \"ab\"\n"
                  "g = MID(sa[0], 6, 1) + \"|\" + MID(sa[1], 6, 1) + \"|\" + MID(sa[0], 7, 1)\n",
                  0, 0, {{"g", "f||g"}}}),
    programCaseName);

// String comparisons and appends that run in a direct form leave what the evaluator leaves:
// the joined text and the last function result in SYSTEM_STRING0, a string cut to its capacity,
// and every error where the general path gives it.
INSTANTIATE_TEST_SUITE_P(
    DirectStrings, CachedLookups,
    ::testing::Values(
        // SYSTEM_STRING0 holds the joined text after each append, uncut by the target's capacity.
        CacheCase{"AppendLeavesTheJoinedText",
                  "DIM s[4] : ISTRING\nDIM r : STRING\ns = \"\"\nFOR i, 1, 6\ns = s + CHR(64 + i)\nNEXT i\n"
                  "r = SYSTEM_STRING0\n",
                  0, 0, {{"s", "ABCD"}, {"r", "ABCDF"}}},
        // Between two appends a function result, then an expression's string value, goes to
        // SYSTEM_STRING0: the next append writes the whole joined text there again.
        CacheCase{"AppendAfterAFunctionResult",
                  "DIM s, t, r : STRING\nt = \"xyz\"\ns = \"ab\"\nFOR i, 1, 3\nn = LEN(MID(t, 1, 3))\ns = s + \"c\"\nNEXT i\n"
                  "r = SYSTEM_STRING0\n",
                  0, 0, {{"s", "abccc"}, {"r", "abccc"}}},
        CacheCase{"AppendAfterAnExpressionValue",
                  "DIM s, t, r : STRING\nDECLARE f(a:STRING)\nt = \"xyz\"\ns = \"ab\"\nFOR i, 1, 3\nf(t + \"qq\")\n"
                  "s = s + \"c\"\nNEXT i\nr = SYSTEM_STRING0\nEND\nSUB f\nRETURN\n",
                  0, 0, {{"s", "abccc"}, {"r", "abccc"}}},
        // The operand is the string itself, or a part of it.
        CacheCase{"AppendOfItself",
                  "DIM s, t : STRING\ns = \"ab\"\nt = \"x\"\nFOR i, 1, 2\ns = s + s\nt = t + MID(t, i, 1)\nNEXT i\n", 0, 0,
                  {{"s", "abababab"}, {"t", "xxx"}}},
        // The operand's function fails on a later run; the first run's append stays.
        CacheCase{"AppendOperandFailsOnALaterRun",
                  "DIM s, t : STRING\nt = \"abc\"\ns = \"\"\nFOR i, 1, 2\ns = s + MID(t, 2 - i, 1)\nNEXT i\n", 46, 5,
                  {{"s", "a"}}},
        // The target becomes a number: a number and a string do not add up (1).
        CacheCase{"AppendTargetBecomesANumber",
                  "DIM s : STRING\ns = \"\"\nFOR i, 1, 2\ns = s + \"x\"\nIF i = 1\nDELETE s\nDIM s : INT\nENDIF\nNEXT i\n", 1,
                  4, {{"i", "2"}}},
        // A kept length after an append follows a write through a pointer.
        CacheCase{"AppendAfterAWriteThroughAPointer",
                  "DIM s : STRING\nDIM p : POINTER\ns = \"abcdef\"\np = s\nFOR i, 1, 2\ns = s + \"x\"\n"
                  "IF i = 1 THEN #p = \"ab\"\nNEXT i\n",
                  0, 0, {{"s", "abx"}}},
        // A string given a function's result keeps what fits; SYSTEM_STRING0 keeps all of it.
        CacheCase{"StoreStringCutToCapacity",
                  "DIM t, c, r : STRING\nDIM s[2] : ISTRING\nt = \"abcdef\"\nFOR i, 1, 3\nc = c + s + \"|\"\n"
                  "s = MID(t, i, 3)\nNEXT i\nr = SYSTEM_STRING0\n",
                  0, 0, {{"c", "|ab|bc|"}, {"s", "cd"}, {"r", "cde"}}},
        // The function refuses its arguments on a later run; the string keeps the last result.
        CacheCase{"StoreStringFailsOnALaterRun",
                  "DIM t, s : STRING\nt = \"abc\"\nFOR i, 1, 3\ns = LEFT(t, 2 - i)\nNEXT i\n", 46, 4, {{"s", ""}}},
        // Functions on both sides: the right one's result is the last in SYSTEM_STRING0.
        CacheCase{"ComparisonOfTwoResults",
                  "DIM a, b, r : STRING\na = \"abcd\"\nb = \"abxd\"\nc = 0\nFOR i, 1, 4\n"
                  "IF MID(a, i, 1) = MID(b, i, 1) THEN c = c + 1\nNEXT i\nr = SYSTEM_STRING0\n",
                  0, 0, {{"c", "3"}, {"r", "d"}}},
        // Each comparison operator, with literals, variables and function results.
        CacheCase{"ComparisonOperators",
                  "DIM s : STRING\ns = \"b\"\nc = 0\nFOR i, 1, 2\nIF s < \"c\" THEN c = c + 1\nIF s > \"a\" THEN c = c + 10\n"
                  "IF LEFT(s, 1) <= \"b\" THEN c = c + 100\nIF \"b\" >= RIGHT(s, 5) THEN c = c + 1000\n"
                  "IF s <> CHR(98) THEN c = c + 10000\nIF s = \"bb\" THEN c = c + 100000\nNEXT i\n",
                  0, 0, {{"c", "2222"}}},
        // A compared name that becomes a number fails as the general path does (1).
        CacheCase{"ComparedNameBecomesANumber",
                  "DIM s : STRING\ns = \"a\"\nc = 0\nFOR i, 1, 2\nIF s = \"a\" THEN c = c + 1\nIF i = 1\nDELETE s\n"
                  "DIM s : INT\nENDIF\nNEXT i\n",
                  1, 5, {{"c", "1"}}}),
    programCaseName);

}  // namespace
}  // namespace kestrun::test
