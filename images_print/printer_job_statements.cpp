// OPENPRINTER, CLOSEPRINTER, NEWPRINTERPAGE and PRINTLINE: a printer driven as a text device, one
// job at a time: opened by name with a started page, written line by line, given new pages and
// closed.
#include <memory>
#include <new>

#include "handler_support.h"
#include "print_format.h"
#include "printer_jobs.h"
#include "results.h"
#include "text_line.h"
#include "window_args.h"

namespace kestrun {

namespace {

// Room of one PRINTLINE: the line and its line feed. What does not fit is cut.
constexpr std::size_t kPrinterLineSize = 32767;

// Argument i as a printer handle: a value of type INT or UINT (20 otherwise). False with
// errorCode set.
bool fetchPrinterHandle(Kestrun& k, Statement* st, int i, std::uint32_t& number) {
    ArgValue value;
    if (!k.getArg(value, st, i, TypeInt)) return false;
    number = static_cast<std::uint32_t>(value.intValue);
    return true;
}

// Argument i as a zero-terminated copy of a string; false with errorCode set (the fetch's, 2
// when memory runs out).
std::unique_ptr<TerminatedText> fetchTextCopy(Kestrun& k, Statement* st, int i) {
    ArgValue value;
    if (!k.getArg(value, st, i, TypeString)) return nullptr;
    std::unique_ptr<TerminatedText> copy(new (std::nothrow) TerminatedText(textOf(k, value)));
    if (!copy || !copy->get()) {
        k.errorCode = 2;
        return nullptr;
    }
    return copy;
}

}  // namespace

// OPENPRINTER printer name, document name, data type: opens the printer and starts a document
// of that name and data type with its first page. The printer handle (INT), 0 when the printer
// does not open or the document or page does not start.
Statement* Kestrun::CmdOpenPrinter(Statement* st) {
    if (st->argCount != 3) return failStatement(*this, 56);
    const auto printerName = fetchTextCopy(*this, st, 0);
    if (!printerName) return nullptr;
    const auto docName = fetchTextCopy(*this, st, 1);
    if (!docName) return nullptr;
    const auto dataType = fetchTextCopy(*this, st, 2);
    if (!dataType) return nullptr;
    PrinterJobs* jobs = printerJobsOf(*this);
    const std::uint32_t handle = jobs ? jobs->open(printerName->get(), docName->get(), dataType->get()) : 0;
    return setIntResult(*this, st, static_cast<std::int32_t>(handle));
}

// CLOSEPRINTER handle: ends the page, the document and the printer of the job. A handle that is
// no open job of the program (0, closed already) does nothing.
Statement* Kestrun::CmdClosePrinter(Statement* st) {
    if (st->argCount != 1) return failStatement(*this, 56);
    std::uint32_t handle = 0;
    if (!fetchPrinterHandle(*this, st, 0, handle)) return nullptr;
    if (printers) printerJobsOf(*this)->close(handle);
    return st;
}

// NEWPRINTERPAGE handle: ends the job's page (a form feed marks it in the data) and starts the
// next. A handle that is no open job does nothing.
Statement* Kestrun::CmdNewPrinterPage(Statement* st) {
    if (st->argCount != 1) return failStatement(*this, 56);
    std::uint32_t handle = 0;
    if (!fetchPrinterHandle(*this, st, 0, handle)) return nullptr;
    if (printers) printerJobsOf(*this)->newPage(handle);
    return st;
}

// PRINTLINE handle [, value...]: one line to the job: every value that is given, printed as the
// print statement prints it, then a line feed, sent in one write (at most 32767 bytes; the rest
// of a longer line is cut). A handle that is no open job sends nothing, but the values are still
// evaluated (and their errors reported).
Statement* Kestrun::CmdPrintLine(Statement* st) {
    if (st->argCount < 1) return failStatement(*this, 56);
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kPrinterLineSize]);
    if (!buffer) return failStatement(*this, 2);
    std::uint32_t handle = 0;
    if (!fetchPrinterHandle(*this, st, 0, handle)) return nullptr;
    TextLine line(buffer.get(), kPrinterLineSize - 1);  // the line feed's byte stays free
    ArgValue value;
    for (int i = 1; i < st->argCount; ++i) {
        if (isEmptyArg(st, i)) continue;
        if (!getArg(value, st, i, WantAny)) return nullptr;
        appendPrinted(*this, line, value);
    }
    std::size_t length = line.length();
    buffer[length++] = '\n';
    if (printers) printerJobsOf(*this)->write(handle, buffer.get(), length);
    return st;
}

}  // namespace kestrun
