#pragma once

#include <QByteArray>
#include <QString>

#include "platform/platform_services.h"

namespace holelayout {

// Writes the whole of bytes to a temporary file beside path and renames it
// over path only when every byte reached the disk: a failure leaves an
// existing file byte for byte as it was. Folders, pipes and devices are
// refused, never replaced.
FileWriteResult writeFileSafely(const QString& path, const QByteArray& bytes);

}  // namespace holelayout
