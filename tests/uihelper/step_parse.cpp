// Parsing the text of steps: "VERB WORD... KEY=VALUE...", words split at spaces, double quotes
// around any part of a word keep its spaces (and inside them \" \\ \n \t are escapes).
#include <cerrno>
#include <cwchar>
#include <cwctype>
#include <set>

#include "step.h"
#include "win_text.h"

namespace uihelper {

namespace {

// One word of a step after splitting; for a named word, text still holds the whole KEY=VALUE.
struct Word {
    std::wstring text;   // the whole word, quotes removed
    bool named = false;  // KEY=VALUE with an unquoted '='
    std::string key;
    std::wstring value;
};

// Characters allowed in a key: lower-case letters, '-' and '~', so title~ and class~ are keys.
bool isKeyChar(wchar_t c) { return (c >= L'a' && c <= L'z') || c == L'-' || c == L'~'; }

// Splits the step into words at unquoted whitespace. A quote may start or stop anywhere, so
// title="Two words" is one word with key title and value Two words. The first unquoted '=' after
// only key characters makes the word named; later '=' signs belong to the value, so a=b=c has
// value b=c. Any quote before the '=' rules out a key, so "title"=x stays positional.
bool splitWords(const std::wstring& text, std::vector<Word>& words, std::string& error) {
    size_t i = 0;
    for (;;) {
        while (i < text.size() && std::iswspace(text[i])) ++i;
        // Trailing whitespace ends the loop here without adding an empty word.
        if (i == text.size()) return true;
        Word word;
        bool quoted = false;
        bool keyStillPossible = true;  // only key characters so far, none quoted
        auto add = [&word](wchar_t c) {
            word.text += c;
            if (word.named) word.value += c;
        };
        for (; i < text.size() && (quoted || !std::iswspace(text[i])); ++i) {
            const wchar_t c = text[i];
            if (c == L'"') {
                quoted = !quoted;
                keyStillPossible = false;
            } else if (quoted && c == L'\\' && i + 1 < text.size()) {
                const wchar_t next = text[++i];
                if (next == L'n') add(L'\n');
                else if (next == L't') add(L'\t');
                else if (next == L'"' || next == L'\\') add(next);
                else {
                    add(L'\\');  // not an escape: kept as written
                    add(next);
                }
            } else if (!quoted && c == L'=' && !word.named && keyStillPossible && !word.text.empty()) {
                word.key = narrow(word.text);
                word.text += c;
                word.named = true;
            } else {
                if (!isKeyChar(c)) keyStillPossible = false;
                add(c);
            }
        }
        if (quoted) {
            error = "unbalanced quote in step '" + narrow(text) + "'";
            return false;
        }
        words.push_back(std::move(word));
    }
}

// Decimal only; the leading digit check refuses the sign and whitespace that wcstoul would accept,
// and "010" is ten.
bool parseMilliseconds(const std::wstring& text, DWORD& ms) {
    if (text.empty() || !std::iswdigit(text[0])) return false;
    wchar_t* end = nullptr;
    errno = 0;
    const unsigned long v = std::wcstoul(text.c_str(), &end, 10);
    // Values go up to 0xFFFFFFFE; trailing characters such as "5s" are refused.
    if (errno != 0 || *end != L'\0' || v > 0xFFFFFFFEul) return false;
    ms = static_cast<DWORD>(v);
    return true;
}

// "X,Y" with non-negative decimal numbers.
bool parsePoint(const std::wstring& text, POINT& point) {
    const size_t comma = text.find(L',');
    if (comma == std::wstring::npos) return false;
    DWORD x = 0;
    DWORD y = 0;
    if (!parseMilliseconds(text.substr(0, comma), x) || !parseMilliseconds(text.substr(comma + 1), y) ||
        x > 100000 || y > 100000)
        return false;
    point = POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
    return true;
}

// One verb's grammar, checked by parseStep.
struct VerbRule {
    const char* verb;
    Step::Kind kind;
    size_t minWords;
    size_t maxWords;         // positional words after the verb
    bool selector;           // takes title= class= title~= class~=
    std::set<std::string> keys;  // further KEY=VALUE words it takes
};

const std::vector<VerbRule>& verbRules() {
    // Each verb appears once. The three mouse verbs share Kind::Mouse and are told apart later by
    // the verb's text.
    static const std::vector<VerbRule> rules = {
        {"wait-window", Step::Kind::WaitWindow, 0, 0, true, {"timeout"}},
        {"wait-gone", Step::Kind::WaitGone, 0, 0, true, {"timeout"}},
        {"wait-exit", Step::Kind::WaitExit, 0, 0, false, {"timeout"}},
        {"list", Step::Kind::List, 0, 0, false, {}},
        {"screenshot", Step::Kind::Screenshot, 1, 1, true, {"area", "via"}},
        {"click", Step::Kind::Mouse, 1, 1, true, {}},
        {"double-click", Step::Kind::Mouse, 1, 1, true, {}},
        {"right-click", Step::Kind::Mouse, 1, 1, true, {}},
        {"key", Step::Kind::Keys, 1, 64, true, {}},
        {"type", Step::Kind::Type, 1, 1024, true, {}},
        {"close", Step::Kind::Close, 0, 0, true, {"how"}},
        {"sleep", Step::Kind::Sleep, 1, 1, false, {}},
    };
    return rules;
}

// Sets `field` from a KEY=VALUE word whose value must be one of the names given.
template <typename T>
bool chooseNamed(const Word& w, std::initializer_list<std::pair<const char*, T>> names, T& field,
                 std::string& error) {
    // Names compare exactly, so case matters: area=Client is refused.
    for (const auto& [name, value] : names) {
        if (narrow(w.value) == name) {
            field = value;
            return true;
        }
    }
    error = "bad value '" + narrow(w.value) + "' for " + w.key;
    return false;
}

bool applyNamed(const Word& w, Step& step, std::string& error) {
    // title and title~ fill the same field, so giving both is refused as twice; the same holds for
    // class and class~.
    if (w.key == "title" || w.key == "title~") {
        if (step.window.title) {
            error = "title given twice";
            return false;
        }
        step.window.title = narrow(w.value);
        step.window.titlePartial = w.key == "title~";
        return true;
    }
    if (w.key == "class" || w.key == "class~") {
        if (step.window.className) {
            error = "class given twice";
            return false;
        }
        step.window.className = narrow(w.value);
        step.window.classPartial = w.key == "class~";
        return true;
    }
    if (w.key == "timeout") {
        DWORD ms = 0;
        if (!parseMilliseconds(w.value, ms)) {
            error = "timeout needs a number of milliseconds, not '" + narrow(w.value) + "'";
            return false;
        }
        // A later timeout= replaces an earlier one.
        step.timeoutMs = ms;
        return true;
    }
    if (w.key == "area") {
        return chooseNamed(w, {{"client", CaptureArea::Client}, {"window", CaptureArea::Window}}, step.area, error);
    }
    if (w.key == "via") {
        return chooseNamed(w,
                           {{"screen", CaptureSource::Screen}, {"window-dc", CaptureSource::WindowDc}},
                           step.source, error);
    }
    if (w.key == "how") {
        return chooseNamed(w, {{"auto", CloseMethod::Auto}, {"click", CloseMethod::CloseBox}, {"command", CloseMethod::Command}}, step.close,
                           error);
    }
    error = "unknown key '" + w.key + "'";
    return false;
}

bool applyPositional(const std::string& verb, const std::vector<std::wstring>& words, Step& step,
                     std::string& error) {
    // Runs after the word count check, so words[0] exists for each kind that reads it.
    switch (step.kind) {
    case Step::Kind::Screenshot:
        step.file = words[0];
        return true;
    case Step::Kind::Mouse:
        step.mouse = verb == "double-click" ? MouseAction::DoubleClick
                     : verb == "right-click" ? MouseAction::RightClick
                                             : MouseAction::Click;
        if (!parsePoint(words[0], step.point)) {
            error = verb + " needs client coordinates X,Y, not '" + narrow(words[0]) + "'";
            return false;
        }
        return true;
    case Step::Kind::Keys:
        // Each word is one chord, parsed in order.
        for (const std::wstring& w : words) {
            KeyChord chord;
            if (!parseKeyChord(narrow(w), chord, error)) return false;
            step.keys.push_back(chord);
        }
        return true;
    case Step::Kind::Type:
        for (const std::wstring& w : words) {
            // Words are joined by one space, so "type a   b" types "a b"; runs of spaces or a
            // leading one need quotes.
            if (!step.typed.empty()) step.typed += L' ';
            step.typed += w;
        }
        return true;
    case Step::Kind::Sleep:
        if (!parseMilliseconds(words[0], step.sleepMs)) {
            error = "sleep needs a number of milliseconds, not '" + narrow(words[0]) + "'";
            return false;
        }
        return true;
    // Waits, list and close take no positional words.
    default:
        return true;
    }
}

}  // namespace

bool parseStep(const std::wstring& text, Step& step, std::string& error) {
    // Every field is reset first, so a reused Step keeps nothing from an earlier parse, and text
    // records the step even when parsing fails.
    step = Step{};
    step.text = narrow(text);
    std::vector<Word> words;
    if (!splitWords(text, words, error)) return false;
    if (words.empty()) {
        error = "empty step";
        return false;
    }
    const std::string verb = narrow(words[0].text);
    const VerbRule* rule = nullptr;
    for (const VerbRule& r : verbRules()) {
        if (verb == r.verb) rule = &r;
    }
    if (!rule || words[0].named) {
        error = "unknown step '" + verb + "'";
        return false;
    }
    step.kind = rule->kind;
    std::vector<std::wstring> positional;
    for (size_t i = 1; i < words.size(); ++i) {
        const Word& w = words[i];
        if (!w.named) {
            positional.push_back(w.text);
            continue;
        }
        const bool isSelector = w.key == "title" || w.key == "title~" || w.key == "class" || w.key == "class~";
        // Selector keys are allowed by the rule's selector flag; every other key must be in its
        // key set, so timeout= on click is refused here before its value is read.
        if (isSelector ? !rule->selector : rule->keys.count(w.key) == 0) {
            error = verb + " takes no " + w.key + "=";
            return false;
        }
        if (!applyNamed(w, step, error)) {
            error = verb + ": " + error;
            return false;
        }
    }
    // Example: click with no coordinates has 0 words against its 1..1 and gets "click takes 1
    // word(s) besides KEY=VALUE, not 0".
    if (positional.size() < rule->minWords || positional.size() > rule->maxWords) {
        error = verb + " takes " +
                (rule->minWords == rule->maxWords ? std::to_string(rule->minWords)
                                                  : std::to_string(rule->minWords) + " or more") +
                " word(s) besides KEY=VALUE, not " + std::to_string(positional.size());
        return false;
    }
    // Only the waits need a selector; other steps without one act on the current window.
    if ((step.kind == Step::Kind::WaitWindow || step.kind == Step::Kind::WaitGone) && step.window.empty()) {
        error = verb + " needs title=, title~=, class= or class~=";
        return false;
    }
    return applyPositional(verb, positional, step, error);
}

bool parseStepFile(const std::string& contents, std::vector<Step>& steps, std::string& error) {
    size_t start = 0;
    // The condition start <= size also visits the text after the last newline; after a trailing
    // '\n' that is an empty line and is skipped, and empty contents give one empty line.
    for (int lineNumber = 1; start <= contents.size(); ++lineNumber) {
        size_t end = contents.find('\n', start);
        if (end == std::string::npos) end = contents.size();
        std::string line = contents.substr(start, end - start);
        // When no newline was found, start passes the size and the loop ends.
        start = end + 1;
        // A CR before the newline is dropped so CRLF files parse the same.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        // Blank and comment lines still count toward lineNumber, so errors name the file's own
        // line.
        if (first == std::string::npos || line[first] == '#') continue;
        Step step;
        // Lines are read as UTF-8.
        if (!parseStep(widen(line, CP_UTF8), step, error)) {
            error = "line " + std::to_string(lineNumber) + ": " + error;
            return false;
        }
        // Appended one by one, so lines before a failing one are already in `steps`.
        steps.push_back(std::move(step));
    }
    return true;
}

const char* stepUsageText() {
    // A string literal, so the pointer stays valid for the whole program.
    return "steps (each one argument of --step, or one line of a --steps file; done in order):\n"
           "  wait-window SEL [timeout=MS]   wait until a window matching SEL is visible; it becomes\n"
           "                                 the current window\n"
           "  wait-gone SEL [timeout=MS]     wait until no visible window matches SEL\n"
           "  wait-exit [timeout=MS]         wait for the program to end (exit code in the result)\n"
           "  list                           report every window of the program and its children\n"
           "  screenshot FILE [area=client|window] [via=screen|window-dc] [SEL]\n"
           "                                 write the window's pixels to a PNG file\n"
           "  click X,Y [SEL]                left click at client coordinates X,Y\n"
           "  double-click X,Y [SEL]         left double click\n"
           "  right-click X,Y [SEL]          right click\n"
           "  key CHORD... [SEL]             press keys: Return Escape Tab F5 Alt+F Ctrl+Shift+Tab 0x5B\n"
           "  type TEXT [SEL]                type characters (quote TEXT with spaces or '=')\n"
           "  close [how=auto|click|command] [SEL]\n"
           "                                 click the caption's close box (click), send the close\n"
           "                                 command it sends (command), or click it when the screen\n"
           "                                 shows it and else send the command (auto, the default)\n"
           "  sleep MS                       wait MS milliseconds\n"
           "SEL is title=TEXT, title~=PART, class=NAME or class~=PART (both a title and a class may be\n"
           "given); without one, a step acts on the current window. Double quotes keep spaces in a word\n"
           "(title=\"Two words\"); inside them \\\" \\\\ \\n \\t are escapes. A wait without timeout= lasts\n"
           "until the run's --timeout. The first step that fails ends the program, the steps after it\n"
           "are skipped, and the helper exits with status 4.\n";
}

}  // namespace uihelper
