#pragma once

// Shared by the start-up programs: when the first widget of the program has
// been painted and the paint has gone out, prints one line on standard
// output and quits. The benchmark times the process up to that line; the
// line carries the peak resident memory of the program so far (VmHWM, in
// KiB). The process's own getrusage() would not do: a child started by
// vfork also counts its parent's memory.

#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace holelayout::bench {

class FirstFrameReporter final : public QObject {
public:
    FirstFrameReporter() { QCoreApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType()) {
            seen_ = true;
            // Queued: runs once the whole paint pass and its flush are done.
            QMetaObject::invokeMethod(
                this,
                [] {
                    char line[64];
                    const int length =
                        std::snprintf(line, sizeof line, "first frame %ld\n", peakResidentKib());
                    [[maybe_unused]] const auto written = ::write(1, line, size_t(length));
                    QCoreApplication::quit();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    static long peakResidentKib() {
        long kib = -1;
        if (FILE* status = std::fopen("/proc/self/status", "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, status) != nullptr) {
                if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::atol(line + 6);
            }
            std::fclose(status);
        }
        return kib;
    }

    bool seen_ = false;
};

}  // namespace holelayout::bench
