#pragma once

#include <QString>

namespace holelayout {

// What the print spooler says about a queue just before a job is sent.
enum class QueueState {
    Ready,    // idle or printing: a job will come out
    Stopped,  // disabled: a job would wait in the queue unprinted
    Missing,  // no such queue, or no spooler to ask
};

QueueState queueState(const QString& printerName);

// Whether the spooler refused the last request sent from this thread, as
// the job that QPrinter hands over when its document ends: Qt does not look
// at the answer itself.
bool spoolerRefusedLastRequest();

}  // namespace holelayout
