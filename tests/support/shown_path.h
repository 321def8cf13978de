#pragma once

#include <QDir>
#include <QString>

namespace holelayout::testing {

// A path as the system writes it for its users: every '/' becomes the
// system's separator (a backslash on Windows).
inline QString shownPath(QString path) { return path.replace(QLatin1Char('/'), QDir::separator()); }

}  // namespace holelayout::testing
