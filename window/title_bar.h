#pragma once

#include <QWidget>

class QToolButton;

namespace holelayout {

// The window's own title bar and border, for desktops where the program
// draws them itself (Wayland compositors without server-side decorations
// leave that to the client). Qt's own ones offer minimise and maximise on
// every window, and a double click on them maximises, though this window
// has a fixed size; this one has the caption and a close button, and a
// press on it moves the window. It lies behind the window's contents and
// shows in the margins that the window keeps free for it.
class TitleBar final : public QWidget {
public:
    explicit TitleBar(QWidget& window);

    // The margins of the window's contents: the border and the title bar.
    QMargins frame() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int titleHeight() const;
    void placeParts();

    QWidget& window_;
    QToolButton* close_ = nullptr;
};

}  // namespace holelayout
