#include "platform/printer_spooler.h"

#include <cups/cups.h>

#include <cstring>

namespace holelayout {

QueueState queueState(const QString& printerName) {
    const QByteArray name = printerName.toLocal8Bit();
    // Asks the spooler afresh for the queue's attributes.
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (dest == nullptr)
        return QueueState::Missing;
    // 3 idle, 4 processing, 5 stopped.
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    const bool stopped = state != nullptr && std::strcmp(state, "5") == 0;
    cupsFreeDests(1, dest);
    return stopped ? QueueState::Stopped : QueueState::Ready;
}

bool spoolerRefusedLastRequest() {
    // The successful answers are the status codes 0x0000 to 0x0007; libcups
    // reports a spooler it cannot reach with codes of its own above them.
    return cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE;
}

}  // namespace holelayout
