#pragma once

#include <QPointF>
#include <QString>

class QPrinter;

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

// Where the system's own print engine puts the painter's origin for a queue
// in full-page mode, in points from the sheet's top-left corner. (PDF files
// are drawn by Qt's PDF engine on every system, from the sheet's corner.)
QPointF nativePainterOrigin(const QPrinter& printer);

}  // namespace holelayout
