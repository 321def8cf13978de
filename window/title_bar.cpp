/*
 * Paints a caption bar and thin border for a frameless window, and lets the user close or move it.
 * The widget covers the whole window but lies beneath its other children, so it shows only where
 * the window leaves the margins given by frame() free. An event filter on the window keeps the
 * size and caption up to date. Margins, button and painting all take their height from
 * titleHeight(), which keeps them aligned.
 */
#include "window/title_bar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QWindow>

namespace holelayout {

namespace {

constexpr int borderPixels = 1;
constexpr int titlePaddingPixels = 5;  // above and below the caption

// Used for both measuring and painting, so that the bar's height suits the bold face actually
// drawn.
QFont captionFont(QFont font) {
    font.setBold(true);
    return font;
}

}  // namespace

TitleBar::TitleBar(QWidget& window) : QWidget(&window), window_(window) {
    setObjectName(QStringLiteral("TitleBar"));
    close_ = new QToolButton(this);
    close_->setObjectName(QStringLiteral("TitleBarClose"));
    close_->setAccessibleName(QStringLiteral("Close"));
    close_->setAutoRaise(true);
    // A click on the button leaves the keyboard focus where it was.
    close_->setFocusPolicy(Qt::NoFocus);
    close_->setText(QStringLiteral("\u00D7"));  // a multiplication sign: an x in every font
    connect(close_, &QToolButton::clicked, &window_, &QWidget::close);
    window_.installEventFilter(this);
    lower();
    placeParts();
}

int TitleBar::titleHeight() const {
    return QFontMetrics(captionFont(font())).height() + 2 * titlePaddingPixels;
}

// Left, top, right, bottom. With a caption font 17 pixels high the title is 27, and the top margin
// 1 + 27 + 1 = 29: border, title and dividing line.
QMargins TitleBar::frame() const {
    return {borderPixels, borderPixels + titleHeight() + borderPixels, borderPixels, borderPixels};
}

void TitleBar::placeParts() {
    setGeometry(window_.rect());
    lower();
    // For a title of 27 pixels the button is 23 square and starts at y = 3, which leaves two free
    // rows above and below it within the title.
    const int side = titleHeight() - 4;
    QFont glyph = font();
    glyph.setPixelSize(side - 4);
    close_->setFont(glyph);
    close_->setGeometry(width() - borderPixels - 2 - side, borderPixels + 2, side, side);
}

// Follows the window's size and title.
bool TitleBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        switch (event->type()) {
            case QEvent::Resize:
                placeParts();
                break;
            case QEvent::WindowTitleChange:
            case QEvent::ActivationChange:
                // The palette's current colour group follows the window's activation, so the
                // colours may differ as well as the text.
                update();
                break;
            default:
                break;
        }
    }
    // The base filter returns false, so the window still handles each event itself.
    return QWidget::eventFilter(watched, event);
}

void TitleBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colours = palette();
    const QRect outer = rect();
    const QRect title(borderPixels, borderPixels, width() - 2 * borderPixels, titleHeight());
    painter.fillRect(outer, colours.color(QPalette::Window));
    painter.setPen(colours.color(QPalette::WindowText));
    painter.setFont(captionFont(font()));
    const QRect captionRoom = title.adjusted(titlePaddingPixels, 0, -close_->width() - 8, 0);
    painter.drawText(captionRoom, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(window_.windowTitle(), Qt::ElideRight,
                                                      captionRoom.width()));
    // The border, and a line between the title bar and the menu bar.
    painter.setPen(colours.color(QPalette::Mid));
    // A one-pixel pen draws an outline one pixel wider and higher than its rectangle; without the
    // reduction the right and bottom edges would fall outside the widget.
    painter.drawRect(outer.adjusted(0, 0, -1, -1));
    painter.drawLine(title.left(), title.bottom() + 1, title.right(), title.bottom() + 1);
}

void TitleBar::mousePressEvent(QMouseEvent* event) {
    // The window has no handle before its platform window exists. The move itself is left to the
    // windowing system, since a Wayland client cannot set its own position.
    if (event->button() == Qt::LeftButton && window_.windowHandle() != nullptr) {
        window_.windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

// A fixed window has nothing to maximise.
void TitleBar::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

}  // namespace holelayout
