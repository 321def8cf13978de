#include "window/menu_bar_keyboard.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

namespace holelayout {

MenuBarKeyboard::MenuBarKeyboard(QMenuBar& bar, QWidget& window)
    : QObject(&window), bar_(bar), window_(window) {
    // Ahead of every object's own filters, the bar's included.
    qApp->installEventFilter(this);
}

bool MenuBarKeyboard::active() const { return bar_.activeAction() != nullptr && bar_.hasFocus(); }

QMenu* MenuBarKeyboard::openSubmenu() const {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu != nullptr && menu->parent() == &window_ ? menu : nullptr;
}

void MenuBarKeyboard::enter() {
    const QList<QAction*> items = bar_.actions();
    if (items.isEmpty()) return;
    bar_.setFocus(Qt::MenuBarFocusReason);
    // Highlighted as under a resting pointer: the one public way to
    // highlight an item with the bar's submenu closed, so that the arrows
    // pass over "Print" without opening it (setActiveAction would open
    // every submenu on the way).
    const QPointF centre = QRectF(bar_.actionGeometry(items.first())).center();
    QMouseEvent rest(QEvent::MouseMove, centre, bar_.mapToGlobal(centre), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&bar_, &rest);
    if (bar_.activeAction() != items.first()) bar_.setActiveAction(items.first());
}

void MenuBarKeyboard::leave() {
    if (QMenu* menu = openSubmenu()) menu->hide();
    if (bar_.activeAction() != nullptr) {
        // As Escape on the bar does: nothing highlighted, no submenu pending.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&bar_, &escape);
    }
}

void MenuBarKeyboard::toggle() {
    if (active() || openSubmenu() != nullptr) {
        leave();
    } else {
        enter();
    }
}

// Keys for the window itself, its bar or its Print submenu; not those of a
// box or dialog that a command has open.
bool MenuBarKeyboard::forOurWindow(QObject* watched) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr) return false;
    if (widget->window() == &window_) return QApplication::activeModalWidget() == nullptr;
    auto* menu = qobject_cast<QMenu*>(widget->window());
    return menu != nullptr && menu->parent() == &window_;
}

bool MenuBarKeyboard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::WindowDeactivate) {
        altAlone_ = false;  // Alt with a click, or Alt+Tab to another window
        return false;
    }
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress &&
        type != QEvent::KeyRelease) {
        return false;
    }
    if (!forOurWindow(watched)) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool alt = key->key() == Qt::Key_Alt;
    switch (type) {
        case QEvent::ShortcutOverride:
            // Alt goes no further: no shortcut is Alt alone, and the bar
            // would take it as the start of its own, style-bound handling.
            return alt;
        case QEvent::KeyPress:
            if (key->isAutoRepeat()) return alt;
            if (alt) {
                altAlone_ = true;
                return true;
            }
            altAlone_ = false;
            if (key->key() == Qt::Key_F10 && (key->modifiers() & ~Qt::KeypadModifier) == 0) {
                toggle();
                return true;
            }
            return false;
        default:  // KeyRelease
            if (!alt || key->isAutoRepeat()) return false;
            if (altAlone_) {
                altAlone_ = false;
                toggle();
            }
            return true;
    }
}

}  // namespace holelayout
