#include "platform/safe_file_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace holelayout {

namespace {

// Qt's own error texts name the file as Qt writes paths; the user reads it
// as the system writes them (backslashes on Windows).
QString reasonShown(QString reason, const QString& path) {
    for (const QString& form : {QFileInfo(path).absoluteFilePath(), path}) {
        reason.replace(form, QDir::toNativeSeparators(form));
    }
    return reason;
}

}  // namespace

FileWriteResult writeFileSafely(const QString& path, const QByteArray& bytes) {
    const QFileInfo target(path);
    if (target.isDir()) return {false, QStringLiteral("it is a folder")};
    // A pipe or a device would be replaced by a plain file when the finished
    // file is renamed over it.
    if (target.exists() && !target.isFile()) {
        return {false, QStringLiteral("it is not a regular file")};
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {false, reasonShown(file.errorString(), path)};

    // QSaveFile buffers small writes; on a full disk commit() could still
    // rename a short file over the target, so flush and check first.
    const bool written =
        file.write(bytes) == bytes.size() && file.flush() && file.error() == QFileDevice::NoError;
    if (!written) {
        const QString reason = reasonShown(file.errorString(), path);
        file.cancelWriting();
        return {false, reason};
    }
    if (!file.commit()) return {false, reasonShown(file.errorString(), path)};
    return {true, QString()};
}

}  // namespace holelayout
