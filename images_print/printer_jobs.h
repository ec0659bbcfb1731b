// The printer jobs a program drives as a text device: each one a printer opened by name with a
// started document and page, known to the program by a number (the printer handle). The
// statements look each number up here before they use it, so a number that is no open job (0, a
// job closed already, any other) never reaches the spooler, and the end of the run finishes every
// job the program left open.
#pragma once
#include <windows.h>
#include <winspool.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kestrun.h"
#include "printer_handles.h"

namespace kestrun {

class PrinterJobs : public Kestrun::PrinterSubsystem {
public:
    PrinterJobs() = default;
    ~PrinterJobs() override;  // finishes every job still open
    PrinterJobs(const PrinterJobs&) = delete;
    PrinterJobs& operator=(const PrinterJobs&) = delete;

    // Opens printerName, starts a document docName with dataType (the spooler's data type, such
    // as "RAW") and its first page. The job's number, or 0 when the printer does not open, the
    // document or the page does not start (what was opened is closed again), or memory runs out.
    std::uint32_t open(const char* printerName, const char* docName, const char* dataType);

    // Each acts on the open job number and gives false (nothing done) when there is none.
    // Ends the page and starts the next. A form feed goes into the data first: the spooler's page
    // calls alone put no page break into a job's raw data, so the printed sheets would not change.
    bool newPage(std::uint32_t number);
    // Sends length bytes to the job.
    bool write(std::uint32_t number, const char* data, std::size_t length);
    // Ends the page, the document and the printer, and forgets the job.
    bool close(std::uint32_t number);

    std::size_t count() const { return jobs.size(); }

private:
    static void finish(HANDLE printer);
    HANDLE find(std::uint32_t number) const;

    std::vector<HANDLE> jobs;
};

// The printer jobs of the run, made on first use. Null only when memory runs out.
PrinterJobs* printerJobsOf(Kestrun& k);

}  // namespace kestrun
