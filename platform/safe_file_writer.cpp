#include "platform/safe_file_writer.h"

#include <QFileInfo>
#include <QSaveFile>

namespace holelayout {

FileWriteResult writeFileSafely(const QString& path, const QByteArray& bytes) {
    const QFileInfo target(path);
    if (target.isDir()) return {false, QStringLiteral("it is a folder")};
    // A pipe or a device would be replaced by a plain file when the finished
    // file is renamed over it.
    if (target.exists() && !target.isFile()) {
        return {false, QStringLiteral("it is not a regular file")};
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {false, file.errorString()};

    // QSaveFile buffers small writes; on a full disk commit() could still
    // rename a short file over the target, so flush and check first.
    const bool written =
        file.write(bytes) == bytes.size() && file.flush() && file.error() == QFileDevice::NoError;
    if (!written) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return {false, reason};
    }
    if (!file.commit()) return {false, file.errorString()};
    return {true, QString()};
}

}  // namespace holelayout
