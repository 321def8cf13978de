#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace holelayout::testing {

// Runs a command-line tool (found on PATH), waits at most timeoutMs for it
// and keeps its standard output. On failure (the tool could not start, was
// killed, timed out or exited with a status other than 0) error says why,
// with what the tool wrote to its standard error.
//
// On POSIX systems the tool is started with posix_spawnp, not QProcess:
// QProcess starts its children with clone(CLONE_PIDFD), which the user-mode
// emulator that runs the arm64 build on an amd64 machine refuses, while
// posix_spawn runs the same everywhere.
bool runTool(const QString& program, const QStringList& arguments, QByteArray& output,
             QString& error, int timeoutMs = 60000);

}  // namespace holelayout::testing
