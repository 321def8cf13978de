#pragma once

#include <QObject>

class QMenu;
class QMenuBar;
class QWidget;

namespace holelayout {

// The keyboard's way onto the menu bar: F10, or Alt pressed and released on
// its own, highlights the first item and gives the bar the focus; the same
// key again, Escape, or running an item leaves it.
//
// Qt's own Alt handling is style-dependent (a style may turn it off, as
// KDE's does) and reacts only to what its filter happens to see; so the
// window does this itself, for every style and Qt version, and keeps Qt's
// handling out of the way: the bar's style answers that Alt navigation is
// on (the arrows, Return and Down need that), and Alt's shortcut check
// never reaches the bar, which is where Qt would start its own.
class MenuBarKeyboard final : public QObject {
public:
    MenuBarKeyboard(QMenuBar& bar, QWidget& window);

    bool active() const;
    void enter();
    void leave();
    void toggle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool forOurWindow(QObject* watched) const;
    QMenu* openSubmenu() const;

    QMenuBar& bar_;
    QWidget& window_;
    bool altAlone_ = false;  // Alt is down, and nothing else happened since
};

}  // namespace holelayout
