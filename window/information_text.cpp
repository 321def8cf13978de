/*
 * Joins a fixed list of lines into the one string that Form1::mnuinfo hands to the message box.
 */
#include "window/information_text.h"

#include <QStringList>

namespace holelayout {

QString informationText() {
    // HOLELAYOUT_VERSION has to be a string literal, because it is glued to "Version " at compile
    // time.
    const QStringList lines = {
        QStringLiteral("Run1-Spacing between holes=between layers, contant hole add"),
        QStringLiteral("Run2-Constant spacing, contant hole add"),
        QStringLiteral("Run3-Spacing between holes=between layers, increasing hole add"),
        QStringLiteral("Run4-Constant spacing, increasing hole add"),
        QStringLiteral("Run5-Constant spacing, Triangle array"),
        QString(),
        QStringLiteral(
            "Program to manufacture sprinklers, bubblers, sieves, drains, colanders, etc."),
        QStringLiteral("holelayout"),
        QStringLiteral("Version " HOLELAYOUT_VERSION),
        QStringLiteral("Free software under the MIT licence"),
        QStringLiteral("Lays out the holes of round perforated parts for drilling and printing"),
    };
    QString text;
    // The break follows each line instead of standing between lines, so the empty string in the
    // list becomes the blank line.
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

}  // namespace holelayout
