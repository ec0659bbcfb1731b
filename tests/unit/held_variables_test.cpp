// Variables a running statement still holds: the target of an assignment while its value is
// computed, a loop counter while its head runs, a variable whose index is being evaluated, a
// record being built, a subroutine and its arguments while they are bound, a file whose stream a
// transfer uses, the block of a MEMORY variable read as text. Program code that runs meanwhile (a
// function called from a value) cannot delete them, nor free or move such a block (21), and a
// file it closes is seen as closed (52); nothing is ever written to or read from freed storage. What the statement does not hold can still be deleted.
#include <gtest/gtest.h>

#include "program_case.h"
#include "scratch_directory.h"

namespace kestrun::test {
namespace {

class HeldVariables : public ::testing::TestWithParam<ProgramValuesCase> {};

TEST_P(HeldVariables, RunsToItsExpectedOutcome) { expectProgramOutcome(GetParam()); }

// The first case is the program the fuzzer found: the value of an assignment deletes the
// assignment's own target.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeldVariables,
    ::testing::Values(
        ProgramValuesCase{"AssignmentValueDeletesItsTarget",
                          "i = 0\nagain:\ni = DELETE i + 1\nIF i < 5 THEN GOTO again\nPRINT \"end\", i\n", 21, 3, {{"i", "0"}}},
        ProgramValuesCase{"FunctionDeletesTheTargetOfItsCaller",
                          "DIM x : INT\nx = f()\nEND\nSUB f\nDELETE x\nRETURN 1\n", 21, 5, {{"x", "0"}}},
        ProgramValuesCase{"MemberTargetWhileTheRecordIsDeleted",
                          "TYPE item\nDIM qty : INT\nENDTYPE\nDIM total : item\ntotal.qty = f()\nEND\nSUB f\nDELETE total\n"
                          "RETURN 7\n",
                          21, 8, {}},
        ProgramValuesCase{"RecordTargetWhileAMemberIsDeleted",
                          "TYPE item\nDIM qty : INT\nENDTYPE\nDIM total : item\nDIM other : item\ntotal = f()\nEND\n"
                          "SUB f\nDELETE total.qty\nRETURN other\n",
                          21, 9, {}},
        ProgramValuesCase{"ArrayElementTarget", "DIM a[3] : INT\na[2] = f()\nEND\nSUB f\nDELETE a\nRETURN 1\n", 21, 5, {}},
        ProgramValuesCase{"SeveralValuesIntoAnArray", "DIM a[3] : INT\na = 1, f(), 3\nEND\nSUB f\nDELETE a\nRETURN 2\n", 21, 5,
                          {}},
        ProgramValuesCase{"PointerTarget",
                          "DIM x : INT\nDIM p : POINTER\np = x\n#p = f()\nEND\nSUB f\nDELETE x\nRETURN 1\n", 21, 7, {}},
        ProgramValuesCase{"IndexDeletesTheArrayItAddresses",
                          "DIM a[3] : INT\nDIM n : INT\nn = a[f()]\nEND\nSUB f\nDELETE a\nRETURN 1\n", 21, 6, {}},
        ProgramValuesCase{"LoopLimitDeletesTheCounter",
                          "DIM i : INT\nFOR i, 1, f()\nNEXT i\nEND\nSUB f\nDELETE i\nRETURN 3\n", 21, 6, {}},
        ProgramValuesCase{"LaterArgumentDeletesAnArrayBoundEarlier",
                          "DIM m[3] : INT\nDECLARE g(v[] : INT, n : INT)\ng(m, f())\nEND\nSUB g\nv[1] = 7\nRETURN\nSUB f\n"
                          "DELETE m\nRETURN 1\n",
                          21, 9, {}},
        ProgramValuesCase{"ArgumentDeletesTheSubroutineCalled",
                          "DECLARE g(n : INT)\ng(f())\nEND\nSUB g\nRETURN\nSUB f\nDELETE g\nRETURN 1\n", 21, 7, {}},
        ProgramValuesCase{"MemberDimensionDeletesTheRecordBeingBuilt",
                          "TYPE t\nDIM a[f()] : INT\nENDTYPE\nDIM r : t\nEND\nSUB f\nDELETE r\nRETURN 2\n", 21, 7, {}},
        // The block of a MEMORY variable a statement holds neither goes nor moves meanwhile: here
        // the text MID reads from it (its arguments are fetched in order when it is a line).
        ProgramValuesCase{"BlockFreedWhileItsTextIsRead",
                          "DIM m, n : MEMORY\nDIM t : STRING\nt = \"hello\"\nMEMALLOC m, 300, 1\nVARTOMEM m, 1, t\n"
                          "MID m, f()\nEND\nSUB f\nMEMFREE m\nRETURN 1\n",
                          21, 9, {}},
        ProgramValuesCase{"BlockResizedWhileItsTextIsRead",
                          "DIM m, n : MEMORY\nDIM t : STRING\nt = \"hello\"\nMEMALLOC m, 300, 1\nVARTOMEM m, 1, t\n"
                          "MID m, f()\nEND\nSUB f\nMEMALLOC m, 65536, 1\nRETURN 1\n",
                          21, 9, {}},
        ProgramValuesCase{"BlockFreedThroughAnotherVariable",
                          "DIM m, n : MEMORY\nDIM t : STRING\nt = \"hello\"\nMEMALLOC m, 300, 1\nVARTOMEM m, 1, t\n"
                          "n = m\nMID m, f()\nEND\nSUB f\nMEMFREE n\nRETURN 1\n",
                          21, 10, {}},
        // What the running statement does not hold goes as before.
        ProgramValuesCase{"BlockFreedWhileNoStatementHoldsIt",
                          "DIM m : MEMORY\nMEMALLOC m, 8, 1\nx = f()\nEND\nSUB f\nMEMFREE m\nRETURN 1\n", 0, 0, {{"x", "1"}}},
        ProgramValuesCase{"DeletesWhatTheStatementDoesNotHold",
                          "z = 5\ny = f()\nEND\nSUB f\nDELETE z\nRETURN 6\n", 0, 0, {{"y", "6"}, {"z", "<missing>"}}},
        ProgramValuesCase{"ArgumentByValueDeletedByTheBody",
                          "x = 4\nDECLARE g(n : INT)\ng(x)\nEND\nSUB g\nDELETE x\nRETURN\n", 0, 0, {{"x", "<missing>"}}},
        ProgramValuesCase{"HeldOnlyWhileTheStatementRuns",
                          "DIM x : INT\nx = f()\nDELETE x\nEND\nSUB f\nRETURN 1\n", 0, 0, {{"x", "<missing>"}}},
        // A dimension that deletes the newest variable of the chain the new one joins.
        ProgramValuesCase{"DimensionDeletesTheNewestVariable",
                          "DIM keep : INT\nDIM last : INT\nDIM a[f()] : INT\na[1] = 9\nn = a[1]\nEND\nSUB f\nDELETE last\n"
                          "RETURN 2\n",
                          0, 0, {{"n", "9"}, {"last", "<missing>"}, {"keep", "0"}}}),
    programCaseName);

// A transfer looks its file's stream up again after every argument that may run program code:
// a stream a function closed meanwhile is no open stream (52), and nothing touches it.
TEST(HeldFiles, StreamClosedByALaterArgument) {
    ScratchDirectory dir;
    ScratchDirectory::write("in.txt", "1 2 3\n");
    ScratchDirectory::write("in.bin", "abcdefgh");
    const struct {
        const char* name;
        const char* transfer;
        const char* file;
    } cases[] = {
        {"text read into an indexed target", "FILEREAD f, a[g()]", "DIM f : FILE\nFILEOPEN f, \"in.txt\", \"R\"\n"},
        {"binary write of an indexed value", "FILEWRITE f, a[g()]", "DIM f : BFILE\nFILEOPEN f, \"in.bin\", \"A\"\n"},
        {"record number", "RECORDREAD f, g(), n", "DIM f : BFILE\nFILEOPEN f, \"in.bin\", \"R\"\n"},
        {"position", "FILEPOSITION f, g()", "DIM f : BFILE\nFILEOPEN f, \"in.bin\", \"R\"\n"},
    };
    for (const auto& c : cases) {
        const std::string source = std::string("DIM a[3] : INT\nDIM n : INT\n") + c.file + c.transfer +
                                   "\nEND\nSUB g\nFILECLOSE f\nRETURN 1\n";
        const ReadResult r = runAndRead(source, {});
        EXPECT_EQ(r.errorCode, 52) << c.name;
        EXPECT_EQ(r.line, 5) << c.name;
    }
}

}  // namespace
}  // namespace kestrun::test
