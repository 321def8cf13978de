#include "window/form1.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "design/number_text.h"
#include "window/drawing_area.h"
#include "window/menu_bar_fit.h"
#include "window/menu_bar_keyboard.h"
#include "window/menu_bar_style.h"
#include "window/title_bar.h"
#include "window/window_geometry.h"

namespace holelayout {

// Qt's Wayland plugin draws its own title bar where the compositor does not
// (GNOME's, weston): one that offers minimise and maximise and maximises on
// a double click, whatever the window's flags, and whose invisible shadow
// counts in the window's frame.
TitleBarDrawer titleBarDrawerOfPlatform() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"))
               ? TitleBarDrawer::Window
               : TitleBarDrawer::Desktop;
}

Form1::Form1(PlatformServices& platform, TitleBarDrawer titleBar) : platform_(platform) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Collander and Sprinkler Head Designs"));
    if (titleBar == TitleBarDrawer::Window) {
        // No frame of the platform's (Qt would remove this hint again with
        // any of the title-bar hints below): the window's own instead.
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        titleBar_ = new TitleBar(*this);
        setContentsMargins(titleBar_->frame());
    } else {
        // A fixed single border: a close button, no minimise or maximise.
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    }

    drawingArea_ = new DrawingArea(state_, this);
    drawingArea_->setObjectName(QStringLiteral("DrawingArea"));
    setCentralWidget(drawingArea_);
    buildLabels();
    buildMenuBar();
    new MenuBarKeyboard(*menuBar(), *this);  // the window owns it

    fitToOuterSize();
    placeOnScreen();
}

Form1::~Form1() = default;

namespace {

// The largest font, up to the window's own, at which every caption's text
// fits the fixed size of its label.
QFont captionFont(QFont font) {
    const auto fits = [](const QFont& candidate) {
        const QFontMetrics metrics(candidate);
        for (const LabelSpec& entry : labelSpecs) {
            if (entry.kind != LabelKind::Caption) continue;
            const QRect needed = metrics.boundingRect(QRect(0, 0, pixels(entry.widthTwips), 1000),
                                                      Qt::TextWordWrap, entry.startText);
            if (needed.width() > pixels(entry.widthTwips) ||
                needed.height() > pixels(entry.heightTwips)) {
                return false;
            }
        }
        return true;
    };
    double size = font.pointSizeF();
    if (size <= 0) return font;  // a font sized in pixels is left as it is
    // Widths grow with the size: begin where the widest one-line caption
    // just fits, so that a face at only one or two sizes is loaded.
    const QFontMetricsF metrics(font);
    double scale = 1;
    for (const LabelSpec& entry : labelSpecs) {
        if (entry.kind == LabelKind::Caption && entry.heightTwips <= 255) {
            const double needed = metrics.horizontalAdvance(QString::fromUtf8(entry.startText));
            if (needed > 0) scale = std::min(scale, pixels(entry.widthTwips) / needed);
        }
    }
    size = std::max(5.0, std::floor(size * scale * 2) / 2);
    for (; size > 5; size -= 0.5) {
        font.setPointSizeF(size);
        if (fits(font)) return font;
    }
    font.setPointSizeF(5);
    return font;
}

}  // namespace

void Form1::buildLabels() {
    const QFont labelFont = captionFont(font());
    for (const LabelSpec& entry : labelSpecs) {
        auto* label = new QLabel(QString::fromUtf8(entry.startText), drawingArea_);
        label->setObjectName(QString::fromLatin1(entry.name));
        label->setFont(labelFont);
        label->setGeometry(pixels(labelLeftTwips), pixels(entry.topTwips), pixels(entry.widthTwips),
                           pixels(entry.heightTwips));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setTextFormat(Qt::PlainText);
        if (entry.kind == LabelKind::ValueDisplay) {
            // Opaque, in the platform's own label colours: the drawing area
            // beneath has other roles, which a label would inherit.
            label->setAutoFillBackground(true);
            label->setBackgroundRole(QPalette::Window);
            label->setForegroundRole(entry.textRole);
        } else {
            // Transparent: the window's background shows through.
            label->setAutoFillBackground(false);
            label->setWordWrap(entry.heightTwips > 255);
            // In its own colour where that reads on the area's ground, which
            // the area keeps so through every change of colour scheme.
            if (entry.fixedWhite) {
                drawingArea_->addCaption(label, QColor(Qt::white));
            } else {
                label->setForegroundRole(entry.textRole);
                drawingArea_->addCaption(label, entry.textRole);
            }
        }
        labels_[label->objectName()] = label;
    }
}

QAction* Form1::addCommand(QWidget* menu, const char* name, const char* caption,
                           void (Form1::*handler)()) {
    auto* action = new QAction(QString::fromUtf8(caption), this);
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    menu->addAction(action);
    menuItems_[action->objectName()] = action;
    return action;
}

void Form1::buildMenuBar() {
    QMenuBar* bar = menuBar();
    bar->setNativeMenuBar(false);
    auto* style = new MenuBarStyle(QApplication::style()->name());
    style->setParent(bar);
    bar->setStyle(style);
    addCommand(bar, "mnurun1", "Run1", &Form1::mnurun1);
    addCommand(bar, "mnurun2", "Run2", &Form1::mnurun2);
    addCommand(bar, "mnuRun3", "Run3", &Form1::mnuRun3);
    addCommand(bar, "mnuRun4", "Run4", &Form1::mnuRun4);
    addCommand(bar, "mnurun5", "Run5", &Form1::mnurun5);
    addCommand(bar, "mnustnum", "#start=5", &Form1::mnustnum);
    addCommand(bar, "mnunum", "#Add=5", &Form1::mnunum);
    addCommand(bar, "mnutier", "#tiers=10", &Form1::mnutier);
    addCommand(bar, "mnuctr", "Ctr=yes", &Form1::mnuctr);
    addCommand(bar, "mnuinfo", "Info", &Form1::mnuinfo);
    addCommand(bar, "mnusave", "Make NC", &Form1::mnusave);
    addCommand(bar, "mnurad", "Radius", &Form1::mnurad);

    printMenu_ = new QMenu(QStringLiteral("Print"), this);
    printMenu_->setObjectName(QStringLiteral("mnupnt"));
    printMenu_->menuAction()->setObjectName(QStringLiteral("mnupnt"));
    menuItems_[QStringLiteral("mnupnt")] = printMenu_->menuAction();
    addCommand(printMenu_, "mnudump", "Print", &Form1::mnudump);
    addCommand(printMenu_, "mnusiz", "Hole Size", &Form1::mnusiz);
    addCommand(printMenu_, "mnusetpr", "Printer Setup", &Form1::mnusetpr);
    printMenu_->setStyle(style);
    bar->addMenu(printMenu_);
    // The font is fitted once the window has its size (fitToOuterSize).
}

QAction* Form1::menuItem(const QString& name) const {
    const auto found = menuItems_.find(name);
    return found == menuItems_.end() ? nullptr : found->second;
}

QLabel* Form1::label(const QString& name) const {
    const auto found = labels_.find(name);
    return found == labels_.end() ? nullptr : found->second;
}

void Form1::fitMenuBar() { fitMenuBarFont(*menuBar(), contentsRect().width()); }

// The outer size (frame and title bar included) is fixed: the client area
// gets what the frame leaves of it.
void Form1::fitToOuterSize() {
    const QSize outer(pixels(outerWidthTwips), pixels(outerHeightTwips));
    QMargins frame;
    if (isVisible() && windowHandle() != nullptr) frame = windowHandle()->frameMargins();
    const QSize client = outer - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    if (size() != client || minimumSize() != client || maximumSize() != client) {
        setFixedSize(client);
        fitMenuBar();
    }
}

// The design position where the whole window fits on the screen it opens
// on, otherwise as near to it as fits: no part of it opens off the screen.
void Form1::placeOnScreen() {
    const QPoint design(pixels(designLeftTwips), pixels(designTopTwips));
    const QSize outer(pixels(outerWidthTwips), pixels(outerHeightTwips));
    const QScreen* onScreen = screen();
    move(onScreen == nullptr ? design : placedInside(onScreen->availableGeometry(), outer, design));
}

// Qt's own title bar on Wayland is known as soon as the platform window is
// made visible, and before the compositor has asked for its first frame:
// the client size is fitted right then, so the first frame (and every size
// limit the compositor acts on) already has the final size. A window
// manager on X11 reports its frame later, once it has framed the window
// (see event()).
void Form1::setVisible(bool visible) {
    QMainWindow::setVisible(visible);
    if (visible) fitToOuterSize();
}

bool Form1::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::WindowActivate:
            // Without a window manager no activation ever comes: "shown" will do.
            fitToOuterSize();
            if (!activated_) activate();
            break;
        case QEvent::Move:
            fitToOuterSize();
            break;
        case QEvent::WindowStateChange:
            // A fixed window is never maximised or full screen, whoever asks
            // (a desktop's keys, its window menu, a title bar's double click).
            if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
                setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
            }
            break;
        default:
            break;
    }
    return QMainWindow::event(event);
}

void Form1::activate() {
    activated_ = true;
    loadDefaults(state_);
    drawingArea_->setUserScale(scaleLeft, scaleTop, scaleRight, scaleBottom);
    setCaption("mnusiz", QStringLiteral("Hole size=") + numberShown(state_.siz.value));
}

QString Form1::numberShown(double value) const {
    const std::string separator = QLocale().decimalPoint().toStdString();
    return QString::fromStdString(numberText(value, separator));
}

void Form1::setCaption(const char* item, const QString& text) {
    QAction* action = menuItem(QString::fromLatin1(item));
    action->setText(text);
    // A caption on the bar itself may need another font size to fit.
    if (menuBar()->actions().contains(action)) fitMenuBar();
}

void Form1::setLabelText(const char* name, const QString& text) {
    label(QString::fromLatin1(name))->setText(text);
}

}  // namespace holelayout
