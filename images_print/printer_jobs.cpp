// The open printer jobs of a run.
#include "printer_jobs.h"

#include <algorithm>
#include <new>

namespace kestrun {

namespace {

constexpr char kFormFeed = 12;

std::uint32_t numberOf(HANDLE printer) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(printer));
}

}  // namespace

PrinterJobs::~PrinterJobs() {
    for (HANDLE printer : jobs) finish(printer);
}

void PrinterJobs::finish(HANDLE printer) {
    ::EndPagePrinter(printer);
    ::EndDocPrinter(printer);
    ::ClosePrinter(printer);
}

HANDLE PrinterJobs::find(std::uint32_t number) const {
    if (number == 0) return nullptr;
    for (HANDLE printer : jobs)
        if (numberOf(printer) == number) return printer;
    return nullptr;
}

// 1. Open the printer with the data type and use access (no device mode of its own).
// 2. Start a document of level 1 with that data type and no output file.
// 3. Start its first page.
// A step that fails closes what the steps before it opened.
std::uint32_t PrinterJobs::open(const char* printerName, const char* docName, const char* dataType) {
    if (jobs.size() == jobs.capacity()) {
        try {
            jobs.reserve(jobs.size() + 4);
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }
    PRINTER_DEFAULTSA defaults{};
    defaults.pDatatype = const_cast<char*>(dataType);
    defaults.DesiredAccess = STANDARD_RIGHTS_REQUIRED | PRINTER_ACCESS_USE;
    HANDLE opened = nullptr;
    if (!::OpenPrinterA(const_cast<char*>(printerName), &opened, &defaults) || !opened) return 0;
    win32::OwnedPrinter printer(opened);
    DOC_INFO_1A document{};
    document.pDocName = const_cast<char*>(docName);
    document.pOutputFile = nullptr;
    document.pDatatype = const_cast<char*>(dataType);
    if (!::StartDocPrinterA(printer.get(), 1, reinterpret_cast<BYTE*>(&document))) return 0;
    if (!::StartPagePrinter(printer.get())) {
        ::EndDocPrinter(printer.get());
        return 0;
    }
    jobs.push_back(printer.release());  // room was reserved above
    return numberOf(jobs.back());
}

bool PrinterJobs::newPage(std::uint32_t number) {
    HANDLE printer = find(number);
    if (!printer) return false;
    DWORD written = 0;
    ::WritePrinter(printer, const_cast<char*>(&kFormFeed), 1, &written);
    ::EndPagePrinter(printer);
    ::StartPagePrinter(printer);
    return true;
}

bool PrinterJobs::write(std::uint32_t number, const char* data, std::size_t length) {
    HANDLE printer = find(number);
    if (!printer) return false;
    DWORD written = 0;
    ::WritePrinter(printer, const_cast<char*>(data), static_cast<DWORD>(length), &written);
    return true;
}

bool PrinterJobs::close(std::uint32_t number) {
    HANDLE printer = find(number);
    if (!printer) return false;
    jobs.erase(std::find(jobs.begin(), jobs.end(), printer));
    finish(printer);
    return true;
}

PrinterJobs* printerJobsOf(Kestrun& k) {
    if (!k.printers) k.printers.reset(new (std::nothrow) PrinterJobs);
    return static_cast<PrinterJobs*>(k.printers.get());
}

}  // namespace kestrun
