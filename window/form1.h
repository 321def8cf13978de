#pragma once

#include <QMainWindow>
#include <QString>
#include <map>

#include "design/design_state.h"
#include "design/layout_modes.h"
#include "platform/platform_services.h"

class QAction;
class QLabel;
class QMenu;

namespace holelayout {

class DrawingArea;
class TitleBar;

// Who draws the window's title bar and border: the desktop (a window
// manager, a compositor's server-side decorations, Windows), or the window
// itself, as a Wayland client must where Qt would otherwise draw its own.
enum class TitleBarDrawer { Desktop, Window };

// The drawer that the platform the program runs on calls for.
TitleBarDrawer titleBarDrawerOfPlatform();

// The one window: a menu bar of commands, a drawing area of red dots and a
// column of twelve labels. It owns the design; each menu item has one handler
// that runs to its end and talks to the user only through the platform.
class Form1 final : public QMainWindow {
public:
    explicit Form1(PlatformServices& platform,
                   TitleBarDrawer titleBar = titleBarDrawerOfPlatform());
    ~Form1() override;

    // Read access for the tests and the picture: the design and the parts.
    const DesignState& design() const { return state_; }
    QAction* menuItem(const QString& name) const;
    QLabel* label(const QString& name) const;
    DrawingArea* drawingArea() const { return drawingArea_; }
    bool activated() const { return activated_; }
    TitleBar* titleBar() const { return titleBar_; }

    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;

private:
    void buildLabels();
    void buildMenuBar();
    QAction* addCommand(QWidget* menu, const char* name, const char* caption,
                        void (Form1::*handler)());
    void fitToOuterSize();
    void placeOnScreen();
    void fitMenuBar();

    // Runs once, at the first of "shown" or "activated", before any command.
    void activate();

    // One handler per menu item.
    void mnurun1();
    void mnurun2();
    void mnuRun3();
    void mnuRun4();
    void mnurun5();
    void mnustnum();
    void mnunum();
    void mnutier();
    void mnuctr();
    void mnuinfo();
    void mnusave();
    void mnurad();
    void mnudump();
    void mnusiz();
    void mnusetpr();

    void runLayoutMode(LayoutMode mode);
    // Asks for a number read from the start of the entry and accepts it when
    // it is finite and passes the test; otherwise says "try again".
    bool askLeadingNumber(const QString& prompt, bool (*accepted)(double), double& value);
    void setCaption(const char* item, const QString& text);
    void setLabelText(const char* name, const QString& text);
    QString numberShown(double value) const;

    PlatformServices& platform_;
    DesignState state_;
    bool activated_ = false;
    DrawingArea* drawingArea_ = nullptr;
    QMenu* printMenu_ = nullptr;
    TitleBar* titleBar_ = nullptr;
    std::map<QString, QAction*> menuItems_;
    std::map<QString, QLabel*> labels_;
    QString lastNcPath_;  // the save dialog proposes the path chosen last
};

}  // namespace holelayout
