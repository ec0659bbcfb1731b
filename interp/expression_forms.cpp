// Reading expression texts into forms, the cache of forms, and running a form
// (expression_forms.h).
#include "expression_forms.h"

#include <cstdlib>
#include <cstring>

#include "text_util.h"

namespace kestrun {

namespace {

// Copies [text, text + length) and a zero byte into the form's copies; null when they are full.
const char* keepCopy(ExpressionForm& f, const char* text, std::size_t length) {
    if (f.copiedBytes + length + 1 > ExpressionForm::kCopiesMax) return nullptr;
    char* copy = f.copies + f.copiedBytes;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    f.copiedBytes += length + 1;
    return copy;
}

// Adds the tokens of one read level to the form, with their texts copied; false when the level
// has a fault or the form has no room for it.
bool keepLevel(ExpressionForm& f, const LevelScan& scan, int markersSoFar, int& operands, int& commas) {
    if (f.tokenCount + scan.count > ExpressionForm::kTokensMax) return false;
    operands = 0;
    commas = 0;
    for (int i = 0; i < scan.count; ++i) {
        LevelToken t = scan.tokens[i];
        switch (t.kind) {
            case LevelToken::Kind::Fail:
                return false;
            case LevelToken::Kind::Operator:
                if (t.code == ',') ++commas;
                else if (operatorLevel(t.code) < 1) return false;
                break;
            case LevelToken::Kind::Marker:
                if (t.index < 1 || t.index > markersSoFar) return false;
                ++operands;
                break;
            case LevelToken::Kind::Call:
                if (t.markerCount > kMaxMarkers) return false;
                for (int m = 0; m < t.markerCount; ++m) {
                    const unsigned char kind = static_cast<unsigned char>(t.markers[2 * m]);
                    const unsigned char n = static_cast<unsigned char>(t.markers[2 * m + 1]);
                    if (kind != kMarkEmpty && (n < 1 || n > markersSoFar)) return false;
                }
                if (!(t.markers = keepCopy(f, t.markers, 2u * t.markerCount))) return false;
                if (!(t.text = keepCopy(f, t.text, t.length))) return false;
                // A called plain name keeps where it was found, for the direct call.
                if (f.bindingCount < ExpressionForm::kBindingsMax) {
                    NameBinding& b = f.bindings[f.bindingCount];
                    if (prepareBinding(b, t.text, t.length, 0) && !b.open) {
                        t.binding = &b;
                        ++f.bindingCount;
                    }
                }
                ++operands;
                break;
            case LevelToken::Kind::Name:
                if (!(t.text = keepCopy(f, t.text, t.length))) return false;
                if (f.bindingCount < ExpressionForm::kBindingsMax) {
                    NameBinding& b = f.bindings[f.bindingCount];
                    if (prepareBinding(b, t.text, t.length, 0) && !b.open) {
                        t.binding = &b;
                        ++f.bindingCount;
                    }
                }
                ++operands;
                break;
            case LevelToken::Kind::String:
            case LevelToken::Kind::Symbol:
                if (!(t.text = keepCopy(f, t.text, t.length))) return false;
                ++operands;
                break;
            default:
                ++operands;
                break;
        }
        f.tokens[f.tokenCount++] = t;
    }
    return true;
}

// Keeps the text of the parenthesised level [begin, end) for its compiled form when it has one
// that gives the value the level gives: one number. A level of one operand without an operator
// gives a lone name as a name (a variable argument of a call), never its value, so a level whose
// code reads a name must apply an operator.
void keepCompiledText(ExpressionForm& f, ExpressionForm::Level& level, const char* begin, const char* end) {
    level.compiledLength = 0;
    const std::size_t length = static_cast<std::size_t>(end - begin);
    if (length == 0 || length > CompiledExpressionCache::kTextMax || level.resultCount != 1) return;
    CompiledExpressionCache::Entry entry{};  // only read here: the text is compiled again on use
    if (!compileExpression(entry, begin, length)) return;
    bool readsName = false, applies = false;
    for (int i = 0; i < entry.codeLength; ++i) {
        readsName = readsName || entry.code[i].op == CompiledExpressionCache::Op::Name;
        applies = applies || entry.code[i].op == CompiledExpressionCache::Op::Operator;
    }
    if (readsName && !applies) return;
    const char* copy = keepCopy(f, begin, length);
    if (!copy) return;
    level.compiledOffset = static_cast<std::uint16_t>(copy - f.copies);
    level.compiledLength = static_cast<std::uint8_t>(length);
    level.compiledHash = hashText(copy, length);
}

}  // namespace

bool compileExpressionForm(ExpressionForm& f, const char* text, std::size_t length) {
    f.levelCount = 0;
    f.tokenCount = 0;
    f.bindingCount = 0;
    f.copiedBytes = 0;
    if (length > ExpressionForm::kTextMax) return false;
    char work[ExpressionForm::kTextMax + 1];
    std::memcpy(work, text, length);
    work[length] = '\0';

    // The evaluator's own steps, with a placeholder marker (its number counting the values of
    // all levels so far) where a level's values go.
    int markers = 0;
    for (;;) {
        char* open = findInnermostOpen(work);
        LevelScan scan;
        scanLevel(open ? open : work, scan);
        if (f.levelCount >= ExpressionForm::kLevelsMax) return false;
        ExpressionForm::Level& level = f.levels[f.levelCount];
        level.firstToken = static_cast<std::uint16_t>(f.tokenCount);
        level.firstMarker = static_cast<std::uint8_t>(markers + 1);
        int operands, commas;
        if (!keepLevel(f, scan, markers, operands, commas)) return false;
        level.tokenCount = static_cast<std::uint16_t>(f.tokenCount - level.firstToken);
        const int results = operands > 0 ? commas + 1 : 0;
        level.resultCount = static_cast<std::uint8_t>(results);
        ++f.levelCount;
        if (!open) return true;

        char* close = scan.end;
        keepCompiledText(f, level, open + 1, close);
        const std::size_t span = static_cast<std::size_t>(close - open) + 1;
        if ((results ? 2u * static_cast<std::size_t>(results) : 2u) > span) return false;
        char* out = open;
        if (results == 0) {
            *out++ = static_cast<char>(kMarkEmpty);
            *out++ = 1;
        }
        for (int i = 0; i < results; ++i) {
            if (markers >= kMaxMarkers) return false;
            *out++ = static_cast<char>(kMarkNumber);
            *out++ = static_cast<char>(++markers);
        }
        while (out <= close) *out++ = ' ';
    }
}

ExpressionFormCache::~ExpressionFormCache() {
    if (!slots) return;
    for (int i = 0; i < kSlots; ++i) std::free(slots[i]);
    std::free(slots);
}

ExpressionForm* ExpressionFormCache::formFor(const char* text, std::size_t length, std::uint32_t hash) {
    if (length > ExpressionForm::kTextMax) return nullptr;
    if (!slots && !(slots = static_cast<ExpressionForm**>(std::calloc(kSlots, sizeof *slots)))) return nullptr;
    ExpressionForm*& slot = slots[hash & (kSlots - 1)];
    if (slot && slot->length == length && std::memcmp(slot->text, text, length) == 0)
        return slot->usable ? slot : nullptr;
    if (slot && slot->busy) return nullptr;
    if (!slot && !(slot = static_cast<ExpressionForm*>(std::calloc(1, sizeof(ExpressionForm))))) return nullptr;
    std::memcpy(slot->text, text, length);
    slot->text[length] = '\0';
    slot->length = static_cast<std::uint32_t>(length);
    slot->usable = compileExpressionForm(*slot, text, length);
    return slot->usable ? slot : nullptr;
}

double Kestrun::runExpressionForm(ExpressionContext& cx, ExpressionForm& form) {
    // The form stays in its slot while it runs, whatever the calls it makes evaluate.
    ++form.busy;
    struct Release {
        ExpressionForm& f;
        ~Release() { --f.busy; }
    } release{form};

    MarkerMap markers;
    int placed = 0;
    ExpressionLevel level;
    for (int i = 0; i < form.levelCount; ++i) {
        const ExpressionForm::Level& l = form.levels[i];
        double compiled;
        if (l.compiledLength && i < form.levelCount - 1 &&
            evaluateCompiled(form.copies + l.compiledOffset, l.compiledLength, l.compiledHash, compiled)) {
            level.resultCount = 1;
            level.results[0] = ExpressionValue{ValueKind::Number, false, compiled, 0, 0};
        } else if (!runLevel(cx, form.tokens + l.firstToken, l.tokenCount, level, &markers)) {
            return 0;
        }
        if (i == form.levelCount - 1) break;
        // The level's values, where the evaluator would keep them for the markers it writes.
        for (int r = 0; r < level.resultCount; ++r) {
            const ExpressionValue& value = level.results[r];
            ++placed;
            if (value.kind == ValueKind::Number) {
                if (cx.numberCount >= kExpressionNumbers) {
                    errorCode = 32;
                    return 0;
                }
                cx.numbers[cx.numberCount++] = value.number;
                markers.kind[placed] = kMarkNumber;
                markers.index[placed] = static_cast<unsigned char>(cx.numberCount);
            } else {
                if (cx.textCount >= kExpressionTexts) {
                    errorCode = 32;
                    return 0;
                }
                cx.texts[cx.textCount++] = value;
                markers.kind[placed] = value.kind == ValueKind::String ? kMarkString : kMarkName;
                markers.index[placed] = static_cast<unsigned char>(cx.textCount);
            }
        }
    }
    return finishEvaluation(cx, level);
}

}  // namespace kestrun
