#include "platform/printer_spooler.h"

#include <QPrinter>

#include <cups/cups.h>
#include <dlfcn.h>

#include <cstring>

namespace holelayout {

namespace {

// libcups is opened on the first print rather than linked: only printing
// needs it, and loading it with its own libraries would slow every start.
// It is the same library that Qt's print support uses, so its last-error
// state is the one Qt's job left behind.
struct Cups {
    decltype(&cupsGetNamedDest) getNamedDest = nullptr;
    decltype(&cupsGetOption) getOption = nullptr;
    decltype(&cupsFreeDests) freeDests = nullptr;
    decltype(&cupsLastError) lastError = nullptr;

    bool loaded() const { return getNamedDest && getOption && freeDests && lastError; }
};

template <class Function>
void bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
}

const Cups& cups() {
    static const Cups library = [] {
        Cups c;
        if (void* handle = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL)) {
            bind(handle, "cupsGetNamedDest", c.getNamedDest);
            bind(handle, "cupsGetOption", c.getOption);
            bind(handle, "cupsFreeDests", c.freeDests);
            bind(handle, "cupsLastError", c.lastError);
        }
        return c;
    }();
    return library;
}

}  // namespace

QueueState queueState(const QString& printerName) {
    const Cups& c = cups();
    if (!c.loaded()) return QueueState::Missing;
    const QByteArray name = printerName.toLocal8Bit();
    // Asks the spooler afresh for the queue's attributes.
    cups_dest_t* dest = c.getNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (dest == nullptr) return QueueState::Missing;
    // 3 idle, 4 processing, 5 stopped.
    const char* state = c.getOption("printer-state", dest->num_options, dest->options);
    const bool stopped = state != nullptr && std::strcmp(state, "5") == 0;
    c.freeDests(1, dest);
    return stopped ? QueueState::Stopped : QueueState::Ready;
}

bool spoolerRefusedLastRequest() {
    const Cups& c = cups();
    if (!c.loaded()) return true;
    // The successful answers are the status codes 0x0000 to 0x0007; libcups
    // reports a spooler it cannot reach with codes of its own above them.
    return c.lastError() > IPP_STATUS_OK_EVENTS_COMPLETE;
}

QPointF nativePainterOrigin(const QPrinter&) {
    // Qt's CUPS engine is its PDF engine, which in full-page mode draws
    // from the sheet's corner.
    return {};
}

}  // namespace holelayout
