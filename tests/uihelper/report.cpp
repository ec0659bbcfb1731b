/*
 * Turns a Report into text, one line per record, in a fixed order: a started line, then windows,
 * boxes, listed windows and steps in their vector order, then time-out, exit code and the
 * program's output. Free text passes through escapeValue; numbers are written in decimal.
 */
#include "report.h"

#include "escape.h"

namespace uihelper {

namespace {

// Joins the values with commas: {1,2,3,4} gives "1,2,3,4".
std::string numbers(std::initializer_list<long> values) {
    std::string out;
    for (long v : values) {
        if (!out.empty()) out += ',';
        out += std::to_string(v);
    }
    return out;
}

const char* resultName(StepRecord::Result result) {
    switch (result) {
    case StepRecord::Result::Ok: return "ok";
    case StepRecord::Result::Failed: return "failed";
    // Skipped and any other value fall here.
    default: return "skipped";
    }
}

}  // namespace

std::string formatReport(const Report& report) {
    // The started line is written for every report, even one with no records.
    std::string out = "started: 1\n";
    for (const WindowRecord& w : report.windows) {
        out += "window: class=" + escapeValue(w.className) + "|title=" + escapeValue(w.title) + "\n";
    }
    for (const BoxRecord& b : report.boxes) {
        std::string buttons;
        for (const std::string& name : b.buttons) {
            if (!buttons.empty()) buttons += ',';
            // Names are joined with ',', which is also passed to escapeValue for each name.
            buttons += escapeValue(name, ",");
        }
        // An empty optional prints the bare word none, unescaped.
        out += "box: caption=" + escapeValue(b.caption) + "|text=" + escapeValue(b.text) +
               "|buttons=" + buttons + "|pressed=" + (b.pressed ? escapeValue(*b.pressed) : "none") +
               "\n";
    }
    for (const ListRecord& l : report.listed) {
        const ListedWindow& w = l.window;
        out += "list: step=" + std::to_string(l.step) + "|depth=" + std::to_string(w.depth) +
               "|class=" + escapeValue(w.className) + "|title=" + escapeValue(w.title) +
               "|id=" + std::to_string(w.controlId) + "|visible=" + (w.visible ? "1" : "0") +
               "|rect=" + numbers({w.rect.left, w.rect.top, w.rect.right, w.rect.bottom}) +
               "|client=" + numbers({w.clientOrigin.x, w.clientOrigin.y, w.clientSize.cx, w.clientSize.cy}) +
               "\n";
    }
    for (const StepRecord& s : report.steps) {
        out += "step: n=" + std::to_string(s.index) + "|result=" + resultName(s.result) +
               "|text=" + escapeValue(s.text) + "|detail=" + escapeValue(s.detail) + "\n";
    }
    out += "timeout: " + std::string(report.timedOut ? "1" : "0") + "\n";
    out += "exit: " + std::to_string(report.exitCode) + "\n";
    out += "stdout: " + escapeValue(report.standardOutput) + "\n";
    out += "stderr: " + escapeValue(report.standardError) + "\n";
    return out;
}

}  // namespace uihelper
