#include "platform/printer_spooler.h"

#include <QPrinter>

#include <windows.h>
#include <winspool.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace holelayout {

namespace {

struct PrinterCloser {
    void operator()(HANDLE printer) const { ClosePrinter(printer); }
};
using PrinterHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, PrinterCloser>;

// The errors with which the spooler turns a job down: no such queue any
// more, a queue that takes no jobs, no room to spool, a cancelled job.
bool isSpoolerRefusal(DWORD error) {
    switch (error) {
        case ERROR_INVALID_PRINTER_NAME:
        case ERROR_PRINTER_DELETED:
        case ERROR_INVALID_PRINTER_STATE:
        case ERROR_PRINTER_NOT_FOUND:
        case ERROR_PRINTQ_FULL:
        case ERROR_NO_SPOOL_SPACE:
        case ERROR_PRINT_CANCELLED:
        case ERROR_SPL_NO_STARTDOC:
        case ERROR_SPL_NO_ADDJOB:
        case ERROR_DISK_FULL:
            return true;
        default:
            return false;
    }
}

}  // namespace

QueueState queueState(const QString& printerName) {
    // The job about to be sent is the next request: an earlier refusal must
    // not be taken for its answer (see spoolerRefusedLastRequest).
    SetLastError(ERROR_SUCCESS);

    std::wstring name = printerName.toStdWString();
    HANDLE opened = nullptr;
    if (name.empty() || !OpenPrinterW(name.data(), &opened, nullptr)) return QueueState::Missing;
    const PrinterHandle printer(opened);

    // Asks the spooler afresh for the queue's status and attributes.
    DWORD needed = 0;
    GetPrinterW(printer.get(), 2, nullptr, 0, &needed);
    if (needed == 0) return QueueState::Missing;
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(printer.get(), 2, buffer.data(), needed, &needed)) return QueueState::Missing;
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    SetLastError(ERROR_SUCCESS);

    if (info->Status & PRINTER_STATUS_PENDING_DELETION) return QueueState::Missing;
    // A paused queue, or one set to work offline, keeps its jobs unprinted.
    const bool stopped = (info->Status & PRINTER_STATUS_PAUSED) ||
                         (info->Attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE);
    return stopped ? QueueState::Stopped : QueueState::Ready;
}

bool spoolerRefusedLastRequest() {
    // Qt's print engine hands the document over with EndDoc and only warns
    // when it fails; the spooler's answer is then this thread's last error,
    // cleared when the queue was asked just before the job.
    return isSpoolerRefusal(GetLastError());
}

QPointF nativePainterOrigin(const QPrinter& printer) {
    // Qt's Windows engine draws from the page layout's margins whatever the
    // full-page mode: its origin is the margins less the device's own offset.
    const QMarginsF margins = printer.pageLayout().margins(QPageLayout::Point);
    return {margins.left(), margins.top()};
}

}  // namespace holelayout
