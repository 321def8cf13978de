/*
 * Sets Qt's application-wide identity through static setters, with icon images from the embedded
 * resources.
 */
#include "app/application_identity.h"

#include <QApplication>
#include <QIcon>

namespace holelayout {

void setUpApplicationIdentity() {
    QApplication::setApplicationName(QStringLiteral("holelayout"));
    // The macro must expand to a quoted string literal, because QStringLiteral builds its data at
    // compile time.
    QApplication::setApplicationVersion(QStringLiteral(HOLELAYOUT_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("holelayout"));
    QIcon icon;
    // With two sizes in one icon, Qt can choose the better match.
    icon.addFile(QStringLiteral(":/icons/holelayout-16.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/icons/holelayout-32.png"), QSize(32, 32));
    QApplication::setWindowIcon(icon);
}

}  // namespace holelayout
