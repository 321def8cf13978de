#pragma once

// Drives a real Form1 on whatever Qt platform the test runs on (offscreen in
// CTest), with the scripted platform answering every box and dialog.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QString>
#include <QStringList>
#include <map>
#include <ostream>
#include <stdexcept>

#include "design/design_state.h"
#include "tests/support/scripted_platform.h"
#include "window/form1.h"

// Lets gtest print QStrings in its failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace holelayout::testing {

// The menu bar's items left to right, the "Print" submenu last.
inline const QStringList menuBarItems = {
    "mnurun1", "mnurun2", "mnuRun3", "mnuRun4", "mnurun5", "mnustnum", "mnunum",
    "mnutier", "mnuctr",  "mnuinfo", "mnusave", "mnurad",  "mnupnt",
};
inline const QStringList printMenuItems = {"mnudump", "mnusiz", "mnusetpr"};

// The labels top to bottom.
inline const QStringList labelNames = {
    "Label1",  "Label3",  "Label2", "Label6", "Label8", "Label7",
    "Label12", "Label11", "Label4", "Label5", "Label9", "Label10",
};

// Every caption and label text of the window at one moment.
struct WindowTexts {
    std::map<QString, QString> captions;
    std::map<QString, QString> labels;

    bool operator==(const WindowTexts&) const = default;
};

inline void PrintTo(const WindowTexts& texts, std::ostream* out) {
    for (const auto& [name, text] : texts.captions)
        *out << "\n  " << name.toStdString() << ": \"" << text.toStdString() << '"';
    for (const auto& [name, text] : texts.labels)
        *out << "\n  " << name.toStdString() << ": \"" << text.toStdString() << '"';
}

// Field by field, the hole table included (all 5001 slots).
inline bool sameDesign(const DesignState& a, const DesignState& b) {
    return a.addnum == b.addnum && a.tiers == b.tiers && a.xpos == b.xpos && a.ypos == b.ypos &&
           a.nholes == b.nholes && a.rad == b.rad && a.stnum == b.stnum && a.ctr == b.ctr &&
           a.siz.text == b.siz.text && a.siz.value == b.siz.value;
}

// Lets events that a command posted (layout, repaint) take effect.
inline void settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

class FormHarness {
public:
    explicit FormHarness(bool show = true, TitleBarDrawer titleBar = TitleBarDrawer::Desktop)
        : form(platform, titleBar) {
        if (show) {
            form.show();
            settle();
        }
    }

    QAction* item(const QString& name) const {
        QAction* action = form.menuItem(name);
        if (action == nullptr) throw std::runtime_error("no menu item " + name.toStdString());
        return action;
    }
    QLabel* label(const QString& name) const {
        QLabel* found = form.label(name);
        if (found == nullptr) throw std::runtime_error("no label " + name.toStdString());
        return found;
    }

    QString caption(const QString& name) const { return item(name)->text(); }
    QString labelText(const QString& name) const { return label(name)->text(); }

    // As a click on the item does.
    void click(const QString& name) {
        item(name)->trigger();
        settle();
    }
    // Clicks an item whose input box is answered with entry.
    void enter(const QString& name, const QString& entry) {
        platform.inputAnswers.push_back(entry);
        click(name);
    }

    WindowTexts texts() const {
        WindowTexts texts;
        for (const QString& name : menuBarItems + printMenuItems)
            texts.captions[name] = caption(name);
        for (const QString& name : labelNames)
            texts.labels[name] = labelText(name);
        return texts;
    }

    const DesignState& design() const { return form.design(); }

    ScriptedPlatform platform;
    Form1 form;
};

}  // namespace holelayout::testing
