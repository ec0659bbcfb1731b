// The interpreter: the Kestrun object with its tables and run loop, and the records it works on
// (Statement, Variable, VarType). One Kestrun object runs one program per process.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "compiled_expressions.h"
#include "containers.h"
#include "expression_forms_cache.h"
#include "fast_lines.h"
#include "host.h"
#include "line_cache.h"
#include "pure_subroutines.h"
#include "variable_lookup_cache.h"
#include "variable_pins.h"
#include "variable_records.h"

namespace kestrun {

// ---- Types of variables ----------------------------------------------------------------------

enum VarType : std::uint8_t {
    TypeString = 0,
    TypeChar = 1,
    TypeInt = 2,
    TypeFloat = 3,
    TypeArray = 4,
    TypeMemory = 5,
    TypeFile = 6,
    TypeSystem = 7,
    TypeLabel = 8,
    TypeWindow = 9,
    TypeDialog = 10,
    TypeBFile = 11,
    TypeIString = 12,
    TypeWord = 13,
    TypeDouble = 14,
    TypeUser = 15,
    TypePointer = 16,
    TypeInt64 = 17,
    TypeUInt64 = 18,
    TypeUInt = 19,
};
constexpr int kVarTypeCount = 20;

// Language name, element width in bytes and print format of each VarType, indexed by code.
struct VarTypeInfo {
    const char* name;
    std::uint32_t width;
    const char* printFormat;
};
extern const VarTypeInfo kVarTypes[kVarTypeCount];

// A Statement's resultType when a handler produced no value.
constexpr std::int32_t kNoResult = 99;

// ---- Variables -------------------------------------------------------------------------------

struct Variable {
    char name[32];          // at most 30 characters, compared without regard to case
    Variable* prev;         // older neighbour in its chain
    Variable* next;         // newer neighbour in its chain
    Variable* child;        // LABEL_0: parameter template chain of a subroutine
    Variable* target;       // POINTER: the designated Variable
    std::uint8_t type;      // VarType
    std::int32_t capacity;  // STRING: bytes at the addressed position; LABEL_0: line index
    std::int32_t rowLength; // STRING: distance between strings of a string array, or 1
    std::int32_t aux;
    std::uint32_t count;    // elements allocated (strings: bytes)
    std::uint8_t* data;     // addressed element
    std::uint8_t* base;     // first element of an array
    std::uint8_t isStatic;
    std::uint8_t frameMarker;
    std::uint8_t isExternal;
    std::uint8_t isConstant;
    std::uint8_t isArray;
    std::uint8_t isBorrowed;
    std::uint8_t callStyle;
    std::uint8_t isDesignated;  // a pointer has designated it (designate()): its release clears pointers
    char libraryName[80];
    std::uint32_t dims[3];
    // STRING: the length of the string at lengthOf, valid while the interpreter's string epoch is
    // lengthEpoch (Kestrun::StringLengths); a cache, kept even through const views.
    mutable const std::uint8_t* lengthOf;
    mutable std::uint32_t knownLength;
    mutable std::uint64_t lengthEpoch;
};

// ---- Statements ------------------------------------------------------------------------------

enum ArgKind : std::int32_t {
    ArgNumber = 0,
    ArgString = 1,
    ArgVariable = 2,
    ArgExpression = 3,
    ArgOther = 4,
};

constexpr int kMaxArgs = 25;
constexpr std::size_t kArgSlotSize = 256;

struct Statement {
    std::uint16_t code;
    std::uint16_t argCount;
    char* text;
    char* args[kMaxArgs];
    std::int32_t argKinds[kMaxArgs];
    std::int32_t resultType;
    std::int32_t toFile;
    char* argBlock;          // slots * 256 + 1 bytes
    std::uint16_t slots;     // argument buffers carved from argBlock
};

// ---- Fetched arguments -------------------------------------------------------------------------

// Wanted types beyond the twenty VarTypes.
constexpr int WantAnyNumber = 20;
constexpr int WantAny = 21;
constexpr int WantWindowOrDialog = 25;

// Every view of one fetched argument. Cleared at the start of every fetch.
struct ArgValue {
    std::int32_t intValue;
    float floatValue;
    double doubleValue;
    Variable* variable;      // the Variable that supplied the value (variables only)
    char* text;              // string view
    std::uintptr_t object;   // stored word of handle-like types
    std::uint8_t* address;   // addressed element of variable
    std::int64_t int64Value;
    std::uint8_t charValue;
    std::uint8_t valueType;
};

// Sets the number views of a (double, float, 64- and 32-bit integer) from d, as an expression's
// value fills them.
void setFromDouble(ArgValue& a, double d);

// ---- Record types ------------------------------------------------------------------------------

// One record-type definition (a TYPE ... ENDTYPE block), kept in Kestrun::typeList in definition
// order. Its body lines are parsed again for every instance; a lookup finds the first definition
// of a name.
struct TypeDef {
    char name[17];            // at most 16 characters, compared without regard to case
    std::int32_t firstLine;   // LineTable index of the first body line (the line after the head)
    std::int32_t lastLine;    // LineTable index of the last body line (the line before the end)
    std::int32_t packing;     // alignment limit of the type's values in DLL structures
    TypeDef* prev;
    TypeDef* next;
};

// ---- Events ------------------------------------------------------------------------------------

// One event for a program's handler subroutine: the fields of a platform message that delivery
// reads (the window and the time are not read).
struct EventRecord {
    std::uint32_t message;
    std::uint32_t wParam;
    std::uint32_t lParam;
    std::int32_t x;
    std::int32_t y;
};

// ConstantTable entries that hold the current event while a handler runs.
constexpr int kEventCodeConstant = 0;
constexpr int kEventWParamConstant = 1;
constexpr int kEventLParamConstant = 2;
constexpr int kEventXConstant = 3;
constexpr int kEventYConstant = 4;
constexpr int kEventNotifyConstant = 47;
constexpr int kEventMenuConstant = 55;
constexpr int kEventControlConstant = 63;

// The program's ids of controls and menu items are the platform's ids minus this offset.
constexpr std::int32_t kControlIdOffset = 2024;

// One read token of an expression level (expression_internal.h).
struct LevelToken;

// ---- The interpreter -------------------------------------------------------------------------

constexpr int kConstantCount = 498;
constexpr int kHandlerCount = 250;
constexpr int kControlStackSize = 4096;
constexpr std::size_t kScratchTextSize = 65535;
constexpr int kWindowConstant = 72;   // event slot holding the window of the current event
constexpr int kFileStatusConstant = 70;

class Kestrun {
public:
    using Handler = Statement* (Kestrun::*)(Statement*);

    explicit Kestrun(Host& host);
    virtual ~Kestrun();
    Kestrun(const Kestrun&) = delete;
    Kestrun& operator=(const Kestrun&) = delete;

    // Shows the error box when errorCode is set; called once at the end of every run.
    virtual void reportError();
    // Called once when a run begins.
    virtual void onRunStart();

    // Allocates the run's statements, stacks and result variables. False when memory runs out.
    bool initialise();
    // Runs the program in programImage to its end. True when it ended without an error.
    bool run();
    // Frees everything a run allocated; safe to call more than once.
    void releaseProgram();

    // A Statement with n argument buffers of 256 bytes carved from one block; null when memory
    // runs out (then releaseProgram has run).
    Statement* newStatement(int n);
    void freeStatement(Statement* st);

    // ControlStack: push gives 1, or 0 when 4096 entries are held; pop gives 0 when empty.
    int pushControl(std::int32_t value);
    std::int32_t popControl();

    // 0-based source line of the line before currentLine (the one being executed).
    std::uint16_t currentLineNumber() const;

    // Line image passes, run once before the first statement.
    bool prepareLines();
    bool indexLabels();

    // Fills st from one line of the LineTable; 0 on success, 1 with errorCode set on failure.
    int parseStatement(Statement* st, char* line);
    // parseStatement for line index of the LineTable, from the form lineCache keeps of it when a
    // run parsed it before. Command and assignment lines are kept; calls by name are parsed every
    // time, since what the name is may change.
    int parseLine(Statement* st, std::uint32_t index);
    LineCache lineCache;

    // The direct forms of common lines (fast_lines.h). runFastLine runs line index through its
    // form and gives true, or gives false with nothing changed when the line has none or must run
    // the general way this time; the run loops try it before parsing. st is the loop's Statement:
    // its code becomes the line's (or, when the line ran a statement of its own through st, that
    // statement's), and result the outcome as a dispatch gives it (st, or null on failure). The
    // kinds runPlainFastLines runs are its alone: the run loops call it first, so here such a line
    // is one whose form declined and goes the general way at once.
    // learnFastLine works out the form of line index from its parsed statement st, once per line.
    FastLineCache fastLines;
    bool runFastLine(std::uint32_t index, Statement* st, Statement*& result);
    // Runs the lines from currentLine on, one after another, while each has a direct form that
    // neither returns nor runs a statement of its own (an assignment of a number, the step of a
    // counted loop, a block IF) and that form acts; each such line leaves st's code as
    // runFastLine does and currentLine on the line after it. Stops at the first line that has no
    // such form or must run the general way, or at the end of the lines, and gives true; gives
    // false after a line that set errorCode, where the run loops stop as after any failing line.
    bool runPlainFastLines(Statement* st);
    void learnFastLine(std::uint32_t index, const Statement* st);

    // Reads argument i of st into out, checked against the wanted type (a VarType or one of the
    // Want codes). A variable that supplies the value is pinned until the statement ends, so the
    // views into it stay valid while later arguments run. Returns &out, or null with errorCode set.
    ArgValue* getArg(ArgValue& out, Statement* st, int i, int wanted);
    // The views of out for the variable v as an argument names it (v addressed and settled as a
    // lookup leaves it); false with errorCode 1 for a LABEL_0. Nothing is pinned.
    bool readVariableArg(ArgValue& out, Variable* v, int wanted);
    // The end of a RETURN whose value (null: none) was fetched: frames are popped down to the
    // nearest call frame (35 when there is none), its calling line becomes the current line and
    // the value goes to the result variable of its type. st, or null with errorCode set.
    Statement* completeReturn(Statement* st, const ArgValue* value);

    // ---- Expression evaluator (members) ----
    // Computes the value of an expression text. A string result is left in SYSTEM_STRING0 with
    // stringResult set. On error errorCode is set and 0 is returned.
    double evaluateExpression(const char* text);
    // evaluateExpression for a text of length bytes (at most the longest expression text) whose
    // hashText is hash (0 for a text longer than a read form's). tryCompiled false skips the
    // compiled form, for a caller that found it gives no value.
    double evaluateHashedText(const char* text, std::size_t length, std::uint32_t hash, bool tryCompiled);

    // Working state of one evaluation; one is kept per nesting depth (a function called from an
    // expression may evaluate expressions of its own). Defined in expression_internal.h.
    struct ExpressionContext;
    // One computed value of an evaluation: a number, a string or an unresolved name.
    struct ExpressionValue;
    // The comma-separated results of one level and where the level ended.
    struct ExpressionLevel;

private:
    // Evaluates the level that starts at start (a "(" or the start of the whole text) into level.
    // False with errorCode set on failure.
    bool evaluateLevel(ExpressionContext& cx, char* start, ExpressionLevel& level);
public:
    struct MarkerMap;
    // Runs the read tokens of one level into level (expression_level.cpp has the rules); markers
    // translates a compiled text's placeholder markers, null for a working copy's own markers.
    bool runLevel(ExpressionContext& cx, const LevelToken* tokens, int count, ExpressionLevel& level,
                  const MarkerMap* markers);
    // Resolves a name value through binding (its text at text) when it designates a plain numeric
    // variable, as resolveNameValue would; false, with nothing changed, otherwise.
    bool resolveBoundName(NameBinding& binding, const char* text, ExpressionValue& value);
    // Evaluates a read expression text (expression_forms.h) as evaluateExpression evaluates the
    // text it was read from; runExpressionForm does it on a context already entered.
    double evaluateForm(ExpressionForm& form);
    double runExpressionForm(ExpressionContext& cx, ExpressionForm& form);
    // The end of an evaluation whose last level is level: its one value as the number, or a string
    // into SYSTEM_STRING0 with stringResult set (no value: 0; several: error 1).
    double finishEvaluation(ExpressionContext& cx, ExpressionLevel& level);
private:
    // Fills st for a call of the name [name, name + nameLength) with the markers that start at
    // markers as its arguments. Returns the position after the consumed markers, or null with
    // errorCode set.
    const char* buildCallStatement(ExpressionContext& cx, const char* name, std::size_t nameLength,
                                   const char* markers, Statement* st);
    // Runs a built call and turns its result into value (a number, or a string for resultType 0).
    bool runCallStatement(ExpressionContext& cx, Statement* st, ExpressionValue& value);
    // Turns the result that st's handler left (by st->resultType) into value.
    bool takeCallResult(ExpressionContext& cx, const Statement* st, ExpressionValue& value);
    // A call of a subroutine whose arguments are all numbers that the general way would write as
    // integers, into parameters that take them by value: made straight from the values, with no
    // statement built. NotTaken when the call does not qualify (nothing was done, the general way
    // follows); Failed with errorCode set when the call ran and failed.
    enum class DirectCall : std::uint8_t { NotTaken, Ran, Failed };
    DirectCall callDirectly(ExpressionContext& cx, const char* name, std::size_t nameLength, const char* markers,
                            NameBinding* binding, ExpressionValue& value);
public:
    // The arguments of a direct call: integers, in order, for the first parameters.
    struct DirectArguments {
        std::int32_t values[kMaxArgs];
        int count;
    };
    // Calls the subroutine label (null: st's argument 0 names it) with direct's values (null:
    // st's arguments 1..): subroutines.cpp has the steps.
    Statement* enterSubroutine(Statement* st, Variable* label, const DirectArguments* direct);
    // Subroutines whose calls run as plain computations (pure_subroutines.h).
    PureSubroutines pureSubroutines;
    // Runs the call of label with direct's values as a plain computation when its subroutine is
    // pure: Ran, with the result variables set as its returns set them and the call's value in
    // result; Stopped when the run met what only the general way does as it must (nothing was
    // changed: the caller runs the call the general way, with pureSubroutines.generalDepth
    // raised); NotTaken when the subroutine does not run as a plan now.
    enum class PureCall : std::uint8_t { NotTaken, Ran, Stopped };
    PureCall callPurely(const Variable* label, const DirectArguments& direct, double& result);
    PureSubroutines::Plan* purePlanFor(const Variable* label);
    void findPureCallees(PureSubroutines::Plan& p);
private:
    // Resolves a name operand to a number or a string (a label or subroutine is called).
    bool resolveNameValue(ExpressionContext& cx, ExpressionValue& value);
    // Evaluates text (length bytes) through its compiled form (compiled_expressions.h) into value.
    // False, with nothing changed, when the text has no compiled form or its names or operators
    // need the evaluator: the caller then evaluates the text.
    bool evaluateCompiled(const char* text, std::size_t length, std::uint32_t hash, double& value);
public:
    // Runs the compiled form in entry (compileExpression succeeded on it) into value: false, with
    // nothing changed, when a name is not a plain numeric variable or an operator fails. Inline, in
    // compiled_run.h.
    bool runCompiledExpression(CompiledExpressionCache::Entry& entry, double& value);
    // Looks the names of b (in text) up again when a chain changed since they were last looked
    // up, as the general lookup finds them: the current scope, then the globals.
    void refreshBinding(NameBinding& b, const char* text) {
        if (b.generation == variableLookups.generation) return;
        if (b.scopeParameters && b.scopeParameters == scopeShape.parameters && scopeShapeKnown() &&
            b.scopeGlobalGeneration == variableLookups.globalGeneration) {
            if (b.scopePosition) {
                Variable* v = scopeStart();
                for (int i = 1; i < b.scopePosition; ++i) v = v->next;
                b.variable = v;
            }
            b.generation = variableLookups.generation;
            return;
        }
        lookUpBinding(b, text);
    }
    // The lookups of refreshBinding, made whatever the generation.
    void lookUpBinding(NameBinding& b, const char* text);
private:
    CompiledExpressionCache compiledExpressions;
public:
    ExpressionFormCache expressionForms;
private:
    // The context of the next nesting depth, created on first use; null when memory runs out.
    ExpressionContext* enterExpressionDepth();
    void leaveExpressionDepth() { --expressionDepth; }

    // The contexts of every depth reached so far, kept for the life of the interpreter so that an
    // evaluation allocates nothing once its depth has been used.
    struct ExpressionContextCache {
        ExpressionContextCache() = default;
        ExpressionContextCache(const ExpressionContextCache&) = delete;
        ExpressionContextCache& operator=(const ExpressionContextCache&) = delete;
        ~ExpressionContextCache();
        ExpressionContext** items = nullptr;
        int count = 0;
    };
    ExpressionContextCache expressionContexts;
    int expressionDepth = 0;

public:
    // ---- end of expression evaluator members ----

    // Variable store.
    Variable* createVariable(const char* name, std::uint8_t type, std::uint32_t elementCount, Variable* chain);
    Variable* findVariable(char* name, Variable* chainStart, bool allowCall);
    // The first Variable of the chain from start whose name is [name, name + length) without regard
    // to case (the name holds no zero byte), or null. Answered from variableLookups while no chain
    // has changed since the same question was last asked.
    Variable* findInChain(Variable* start, const char* name, std::size_t length);
    // Called by everything that changes a chain (creates, links, unlinks or frees a Variable,
    // switches the current scope): outcomes of earlier lookups are stale from here on.
    void chainsChanged() { variableLookups.chainsChanged(); }
    // A subroutine's scope was switched in or out, made or freed: the globals' chain is unchanged.
    void scopesSwitched() { variableLookups.scopesSwitched(); }
    VariableLookupCache variableLookups;
    // The current scope's shape, when it is known: the parameters of a subroutine call, made from
    // the template parameters (label->child) and unchanged since, since no chain changed after
    // the scope became current (generation). Variable n of such a scope is then parameter n of
    // the template, in every call, so a name found as one parameter is that parameter again in
    // the next call's scope (NameBinding::scopePosition) without a lookup.
    struct ScopeShape {
        const Variable* parameters = nullptr;
        std::uint64_t generation = 0;
    };
    ScopeShape scopeShape;
    bool scopeShapeKnown() const {
        return scopeShape.parameters && scopeShape.generation == variableLookups.generation;
    }
    // The subroutine an expression's call statement was just built for: the call that runs it
    // takes the label from here instead of looking the same name up again, while no chain has
    // changed since.
    struct CalledLabel {
        const Statement* statement = nullptr;
        Variable* label = nullptr;
        std::uint64_t generation = 0;
    };
    CalledLabel calledLabel;
    // onlyCurrentScope: v is the scope of the subroutine now running (the globals' chain stays).
    void freeVariableChain(Variable* v, bool stopAtFrameMarker, bool onlyCurrentScope = false);
    // Lengths of strings known without scanning. Measuring a string means finding its zero byte,
    // which can lie far into a long string. A measured length is kept with the variable and
    // stays valid until anything could have written into string storage: every statement that
    // may write into a variable's storage (all but the flow statements, the string functions
    // and the assignment of numbers) ends a string epoch when it finishes, and while one runs no
    // length is kept or trusted. An assignment into a string ends an epoch itself. The result
    // variables, which the functions write, never keep a length.
    struct StringLengths {
        std::uint64_t epoch = 1;
        int writers = 0;  // statements that may write into strings now running
    };
    StringLengths stringLengths;
    // Ends the current string epoch: every kept length is stale from here on.
    void stringsWritten() { ++stringLengths.epoch; }
    // What the last direct append left in SYSTEM_STRING0: a copy of the first length bytes of
    // the string at base, valid while no result text was written since (writes), no string epoch
    // ended and no statement that may write strings was running then or is now. The next append
    // to that string then writes only its new end there too (statements/fast_lines.cpp).
    struct ResultMirror {
        std::uint64_t writes = 0;  // result texts written into SYSTEM_STRING0 so far
        const Variable* variable = nullptr;
        const std::uint8_t* base = nullptr;
        std::size_t length = 0;
        std::uint64_t epoch = 0;
        std::uint64_t atWrites = 0;
    };
    ResultMirror resultMirror;
    // A function's result, an expression's string value or a returned string went into
    // SYSTEM_STRING0.
    void resultTextWritten() { ++resultMirror.writes; }
    // While it lives, program lines nested in a running statement (an event handler called from
    // the statement that waits) keep string lengths as lines of their own do: the nesting
    // statement counts as a writer only outside them. Its epoch ends before and after them.
    class NestedLines {
    public:
        explicit NestedLines(Kestrun& k) : k_(k), writers_(k.stringLengths.writers) {
            k_.stringsWritten();
            k_.stringLengths.writers = 0;
        }
        ~NestedLines() {
            k_.stringsWritten();
            k_.stringLengths.writers = writers_;
        }
        NestedLines(const NestedLines&) = delete;
        NestedLines& operator=(const NestedLines&) = delete;

    private:
        Kestrun& k_;
        int writers_;
    };
    // The length of the string at text, the addressed element of STRING variable v whose storage
    // ends at end: from the kept length when it is valid, else measured (and kept when lengths
    // may be kept now).
    std::size_t stringLength(const Variable* v, const std::uint8_t* text, const std::uint8_t* end) const;
    // Keeps length as the length of the string at text, the addressed element of STRING variable
    // v, when lengths may be kept now: for a writer that has just put exactly that string there.
    void keepStringLength(const Variable* v, const std::uint8_t* text, std::size_t length) const;

    // Spare records for the variables of subroutine scopes.
    VariableRecords variableRecords;
    Variable* resultVariableFor(std::int32_t resultType) const;

    // Record operations on USER_0 values (records.cpp). A record is reached through the head of
    // its member list; the members follow the head.
    // Copies the source record into the target record member by member (records.cpp has the
    // rules). False with errorCode 11 at the first pair that cannot be copied.
    bool copyRecord(Variable* targetHead, Variable* sourceHead);

    // Handlers.
#define KESTRUN_DECLARE_HANDLER(name) Statement* name(Statement* st);
#include "handler_decls.inc"
#undef KESTRUN_DECLARE_HANDLER
    Statement* CmdNoOp(Statement* st);
    Statement* CmdNotBuilt(Statement* st);
    Statement* CmdInvalidCode(Statement* st);

    // Calls the handler of st's code through the table (codes past the table stop with error 1).
    Statement* dispatch(Statement* st);

    // Delivers record to the handler subroutine of object (a window or dialog of the program):
    // the event goes into the event entries of the ConstantTable, the handler runs to its end
    // nested in the current statement, and the entries are put back. The handler's INT result,
    // or 0 when no handler ran (no program, an error set, a handler that failed) or it returned
    // no INT. Built with the window layer (windows/event_delivery.cpp).
    std::int32_t dispatchEvent(void* object, const EventRecord* record);

    // ---- State (public for handlers in other files and for tests) ----
    Host& host;
    TextBuffer programDirectory;
    std::uint32_t constants[kConstantCount];
    int initialised = 0;
    int stringResult = 0;
    int consoleOpen = 0;
    int autoDeclare = 1;
    std::int32_t decimalPrecision = 2;
    Variable* resultString = nullptr;
    Variable* resultInt = nullptr;
    Variable* resultFloat = nullptr;
    Variable* resultDouble = nullptr;
    Variable* resultPointer = nullptr;
    Variable* resultInt64 = nullptr;
    Variable* lastVariable = nullptr;
    Variable builtinStdout{};
    Variable builtinStdin{};
    Variable builtinDecimalPrec{};
    TypeDef* typeList = nullptr;
    char* scratchText = nullptr;
    PtrList scopeStack;
    SymbolList symbols;
    PtrList objectList;
    // Every window and dialog object and every file stream the program created and has not
    // released yet. Release acts only on these, so a handle that two variables share, or a number
    // stored where a handle belongs, is never freed twice or freed at all.
    PtrList liveObjects;
    PtrList openStreams;
    std::uint8_t* programImage = nullptr;
    std::uint16_t* lineNumbers = nullptr;
    std::uint32_t lineCount = 0;
    std::uint32_t currentLine = 0;
    char** lines = nullptr;
    std::uint8_t errorCode = 0;
    Statement* mainStatement = nullptr;
    Statement* spareStatement = nullptr;
    std::int32_t* controlStack = nullptr;
    int controlTop = 0;
    void* outputWindow = nullptr;
    TextBuffer whiteWindowClass;
    TextBuffer workspaceWindowClass;
    Handler handlers[kHandlerCount];

#ifdef KESTRUN_STEP_BUDGET
    // Sanitizer and fuzz builds only: a bound of their own on every run, so that a program that
    // loops forever (or builds records without end) ends. A step is one parsed line or one
    // dispatched statement; run() gives each run stepBudget steps. Once they are spent every
    // parse and dispatch fails with error 1, and stepBudgetSpent tells that it was the bound.
    std::uint64_t stepBudget = KESTRUN_STEP_BUDGET;
    std::uint64_t stepsLeft = KESTRUN_STEP_BUDGET;
    bool stepBudgetSpent = false;
    // Takes one step; false with errorCode 1 when none is left.
    bool spendStep() {
        if (stepsLeft == 0) {
            stepBudgetSpent = true;
            errorCode = 1;
            return false;
        }
        --stepsLeft;
        return true;
    }
#endif

    std::FILE* builtinStreams[2] = {nullptr, nullptr};  // storage of SYSTEM_STDOUT0 and SYSTEM_STDIN0

    // The start of the current scope: the Variable after DECIMAL_PREC.
    Variable* scopeStart() const { return builtinDecimalPrec.next; }
    // The global chain while a subroutine runs (the oldest saved scope start), else null.
    Variable* savedGlobals() const { return scopeStack.empty() ? nullptr : static_cast<Variable*>(scopeStack.head()); }

    // Evaluates text with the expression evaluator and truncates the value to an integer.
    // False with errorCode set when the text is not a valid numeric expression.
    bool evaluateIntegerText(const char* text, std::int64_t& value);

    // ---- Control flow and subroutines (members) ----
    // ControlStack frames are two entries: a line index, then the marker of the construct that
    // pushed it.
    static constexpr std::int32_t MarkCall = 90000;
    static constexpr std::int32_t MarkSelect = 90001;
    static constexpr std::int32_t MarkRepeat = 90002;
    static constexpr std::int32_t MarkCondLoop = 90003;
    // Machine stack that nested subroutine calls may take below the outermost active call. A call
    // that would go deeper fails with error 34, as a full ControlStack does, so that recursion
    // through unusual paths (calls inside deeply nested expressions or conditionals) ends with an
    // error instead of a crashed process. The engine's stack reserve (startup/CMakeLists.txt)
    // holds this budget plus room for the statement below the deepest call.
    static constexpr std::size_t kCallStackBudget = 12u * 1024u * 1024u;

    // The step of the counted loop held by v (an INT or UINT whose step is not 0): the step is
    // added and the loop either ends (its fields cleared) or goes back to the line after its head.
    void stepCountedLoop(Variable* v);
    // Pushes a two-entry frame; false (nothing left pushed) when the ControlStack cannot take both.
    bool pushFrame(std::int32_t line, std::int32_t marker);
    // Runs lines from currentLine as the run loop does, with body as the Statement, until a
    // return statement has run (gives body), or a handler stops, an error is set or the lines run
    // out (gives null).
    Statement* runNestedLines(Statement* body);
    // Releases the variables of a subroutine scope that starts at first (its parameters, or its
    // first local), together with the scope head the parameters hang from. Pointers outside the
    // scope that designated one of its variables lose their targets first.
    void releaseScope(Variable* first, bool onlyCurrentScope = false);

    // Working storage of control flow kept per nesting depth: the Statement of each call depth's
    // nested run loop and the text copy of each single-line conditional depth. Created the first
    // time a depth is reached and kept for the life of the interpreter, so running lines
    // allocates nothing once a depth has been used (flow_depth_cache.cpp).
    struct FlowDepthCache {
        FlowDepthCache() = default;
        FlowDepthCache(const FlowDepthCache&) = delete;
        FlowDepthCache& operator=(const FlowDepthCache&) = delete;
        ~FlowDepthCache();
        // The Statement of call depth depth; null when memory runs out.
        Statement* body(int depth);
        // A text buffer of at least size bytes for conditional depth depth; null when memory runs
        // out.
        char* text(int depth, std::size_t size);

        Statement** bodies = nullptr;
        int bodyCount = 0;
        char** texts = nullptr;
        std::size_t* textSizes = nullptr;
        int textCount = 0;
    };
    FlowDepthCache flowCache;
    int callDepth = 0;            // nested run loops of subroutine calls now active
    int conditionalDepth = 0;     // single-line conditionals now running their inner statement
    std::uintptr_t callStackOrigin = 0;  // stack position of the outermost active call
    // The machine stack the active calls take down to stack position position (0 with none).
    std::uintptr_t callStackUsed(std::uintptr_t position) const {
        if (callDepth == 0) return 0;
        return callStackOrigin > position ? callStackOrigin - position : position - callStackOrigin;
    }
    std::size_t callStackBudget = kCallStackBudget;
    // ---- end of control flow and subroutine members ----

    // ---- Console and printing (members) ----
    // Opens the console through the host and marks it open (consoleOpen = 1).
    void openConsole();
    // Opens the console unless the program has it open already.
    void ensureConsole() {
        if (!consoleOpen) openConsole();
    }
    // True when window is a window or dialog object the program created and still has.
    bool isLiveObject(const void* window) const;
    // ---- end of console members ----

    // ---- Declarations, user types and run-time functions (members) ----
    // Destroys one variable (DELETE, FREEPOINTER): the interpreter's own variables, a variable
    // whose storage (or a member's) a parameter of an active call shares by reference, and a
    // variable that a running statement holds (itself or a member pinned), fail with 21, a
    // WINDOW or DIALOG that still holds its object with 22. Record members are released, the
    // record is unlinked from its chain (or from the anonymous variables), every pointer that
    // designated it or one of its members loses its target, and its storage is freed unless
    // borrowed. Open files and memory blocks stay as they are. False with errorCode set.
    bool destroyVariable(Variable* v);
    // The variables running statements hold (variable_pins.h); destroyVariable refuses them.
    VariablePins pins;
    // Every pointer of the program (the current scope, the saved scopes, the anonymous variables,
    // their record members and parameter templates) that designates dead or one of its record
    // members loses its target; its value becomes 0.
    void forgetPointersTo(const Variable* dead);
    // Before a scope that starts at first is freed: forgetPointersTo for each of its variables
    // that a pointer ever designated (itself or a record member, isDesignated). Variables no
    // pointer ever designated cost one look each, so releasing the scope of a call stays linear
    // in its own variables.
    void forgetPointersIntoScope(const Variable* first);
    // Frees the anonymous variables that ALLOCATE made and FREEPOINTER did not destroy.
    void releaseAnonymousVariables();
    // The random generator: state = state * 214013 + 2531011 (mod 2^32); a draw is bits 16 to 30
    // of the new state (0 to 32767). Seeding sets the state and throws one draw away.
    void seedRandom(std::uint32_t seed);
    std::int32_t nextRandom();
    // Runs the one-argument numeric function of st's code (95 to 113) on the double view of its
    // argument and leaves the value in SYSTEM_DOUBLE0.
    Statement* runNumericFunction(Statement* st);

    std::uint32_t randomState = 0;
    // Variables made by ALLOCATE, reachable only through pointers.
    PtrList anonymousVariables;
    // Work text of the joins and the picture formatter, made on first use and kept for the life of
    // the interpreter; busy while a handler builds its result in it (runtime/text_work.h).
    std::unique_ptr<char[]> textWork;
    bool textWorkBusy = false;
    // ---- end of declaration and run-time function members ----

    // ---- Memory blocks and the clock (members) ----
    // The blocks that MEMALLOC made and nothing has freed yet (memory_blocks.cpp). Blocks are
    // resized, freed and measured only through this list: an address that a MEMORY variable still
    // holds after another variable sharing it freed it, or a number a program stored in a MEMORY
    // variable, is never freed or resized, and no copy goes past a block's allocation. Blocks
    // still live when the program ends are freed by releaseProgram.
    PtrList liveBlocks;
    // The allocated size of the live block at address block; 0 when block is no live block.
    std::uint32_t memoryBlockSize(const void* block) const;
    // A new zeroed block of size bytes (at most 2^31 - 1), listed as live like the blocks MEMALLOC
    // makes; null when memory runs out or size is too large.
    void* newMemoryBlock(std::uint32_t size);
    // Frees every live block.
    void releaseMemoryBlocks();
    // The calendar time the date and time functions read (runtime/date_time.cpp): std::time,
    // unless a test sets a clock of its own here.
    std::time_t (*readClock)() = nullptr;
    // ---- end of memory block and clock members ----

    // ---- Images (members) ----
    // What the image statements keep for a run: the images the program loaded and has not freed
    // (images_print/image_store.h). Made by the first image statement that needs it; it goes at the
    // end of the run (releaseProgram, after the program's windows) and frees every image it holds.
    struct ImageSubsystem {
        virtual ~ImageSubsystem() = default;
    };
    std::unique_ptr<ImageSubsystem> images;
    // ---- end of image members ----

    // ---- Printing (members) ----
    // What the printer statements keep for a run: the printer jobs the program opened and has not
    // closed (images_print/printer_jobs.h). Made by the first job; it goes at the end of the run
    // (releaseProgram) and finishes every job still open, so no printer stays open and no job
    // stays unsent after the program.
    struct PrinterSubsystem {
        virtual ~PrinterSubsystem() = default;
    };
    std::unique_ptr<PrinterSubsystem> printers;
    // ---- end of printing members ----

    // ---- Sound (members) ----
    // What the sound statement keeps for a run (system/sound_player.h): the copy of a sound from a
    // memory block that may still be playing. Made by the first sound played from memory; it goes
    // at the end of the run (releaseProgram), which stops that sound first.
    struct SoundSubsystem {
        virtual ~SoundSubsystem() = default;
    };
    std::unique_ptr<SoundSubsystem> sounds;
    // ---- end of sound members ----

    // ---- Choosers (members) ----
    // The colour chooser's custom colours: the colours the user defines in one chooser are offered
    // again by every later one of the run (all white until then).
    struct ChooserColours {
        static constexpr int kCount = 16;
        ChooserColours() {
            for (std::uint32_t& colour : custom) colour = 0x00FFFFFFu;
        }
        std::uint32_t custom[kCount];
    };
    ChooserColours chooserColours;
    // ---- end of chooser members ----

    // ---- Library calls (members) ----
    // Storage of record members whose address a library function replaced during a call. It is
    // kept, not freed, until the interpreter goes: a pointer of the program may still hold an
    // address inside it.
    struct ReplacedStorage {
        ReplacedStorage() = default;
        ReplacedStorage(const ReplacedStorage&) = delete;
        ReplacedStorage& operator=(const ReplacedStorage&) = delete;
        ~ReplacedStorage();
        PtrList blocks;
    };
    ReplacedStorage dllReplacedStorage;
    // ---- end of library call members ----

    // ---- Files and directories (members) ----
    // The stream in the FILE or BFILE slot at slot, when it is one the program opened and has not
    // closed, or one of the built-in standard streams; null otherwise (an empty slot, a stream
    // already closed through another variable that shared it).
    std::FILE* openStreamAt(const std::uint8_t* slot) const;
    // Registers a stream the program opened, so that release closes it.
    bool registerStream(std::FILE* stream);
    // Closes stream when it is registered and forgets it; false (nothing closed) otherwise.
    bool closeStream(void* stream);
    // Readies stream for a read or a write: the C library needs a positioning between output
    // and input on one stream, so one is made when the direction changes.
    void prepareStream(std::FILE* stream, bool forWrite);
    // Forgets the direction of stream's last transfer (after a positioning).
    void forgetStreamDirection(std::FILE* stream);
    // Pushes what the program wrote to every open stream down to the system. The run does this
    // when it ends, before any error box, so no data waits in a buffer while the box is shown.
    void flushOpenStreams();
    // Ends and frees every directory search the program left open.
    void releaseFileFinders();

    // Streams whose last transfer was a write, and those whose last transfer was a read.
    PtrList streamsLastWritten;
    PtrList streamsLastRead;
    // The program's open directory searches (CFileFinder objects, files_system/file_finder.h);
    // the program knows each by a number that is never 0 and never reused in a run.
    PtrList fileFinders;
    std::uint32_t lastSearchHandle = 0;
    // ---- end of files and directories members ----

private:
    void linkBuiltins();
    bool createResultVariables();
    void releaseTypeList();
    void releaseVariableResources(Variable* v);
    Variable* findWindowVariable(Variable* chainStart);
    // findVariable for text "name[index]" (the "[" at open, the "]" last) whose name and index are
    // plain (the index a name or decimal digits) and whose element is in range: the array found
    // with that element addressed. Null, with nothing changed, for any other case, which the
    // general lookup then takes.
    Variable* findPlainElement(const char* text, std::size_t open, std::size_t textLength, Variable* chainStart);
    bool addressElement(Variable* v, char* indexText);
};

// The element a bound plain element designates now (refreshBinding first), or null when the
// array or the index is not what a plain element needs or the index is out of range. Nothing is
// addressed.
inline std::uint8_t* elementOf(const NameBinding& b) {
    const Variable* array = b.variable;
    if (!array || !array->isArray || array->type == TypeString || !array->base) return nullptr;
    std::int64_t value = b.indexNumber;
    if (!b.indexIsNumber) {
        const Variable* named = b.indexVariable;
        if (!named || named->type != TypeInt || named->isArray || !named->data) return nullptr;
        std::int32_t n;
        std::memcpy(&n, named->data, sizeof n);
        value = n;
    }
    if (value < 0 || value >= static_cast<std::int64_t>(array->dims[0])) return nullptr;
    return array->base + static_cast<std::uint64_t>(value) * kVarTypes[array->type].width;
}

// Formats the text of the error box into out (at most outSize bytes including the terminator).
void formatErrorText(char* out, std::size_t outSize, unsigned lineNumber, unsigned code);
extern const char kErrorCaption[];

}  // namespace kestrun
