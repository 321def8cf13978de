// The captions on the drawing area stay readable in every colour scheme:
// in their own colours where those read on the area's ground, in a borrowed
// palette colour where they would vanish, and again after the scheme changes
// while the window is open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <algorithm>
#include <string>

#include "tests/gui/colour_scheme_palettes.h"
#include "tests/support/form_harness.h"
#include "window/drawing_area.h"
#include "window/readable_colour.h"

namespace holelayout::testing {
namespace {

struct CaptionColour {
    const char* name;
    QPalette::ColorRole role;  // its own colour, unless white
    bool white;
};

const CaptionColour captions[] = {
    {"Label3", QPalette::WindowText, true},       {"Label6", QPalette::HighlightedText, false},
    {"Label7", QPalette::HighlightedText, false}, {"Label11", QPalette::HighlightedText, false},
    {"Label5", QPalette::Midlight, false},        {"Label10", QPalette::HighlightedText, false},
};

QColor ownColour(const CaptionColour& caption, const QPalette& palette,
                 QPalette::ColorGroup group) {
    return caption.white ? QColor(Qt::white) : palette.color(group, caption.role);
}

QColor textColour(const QLabel* label, QPalette::ColorGroup group) {
    return label->palette().color(group, label->foregroundRole());
}

// The area's ground is the menu-text colour of an active window, in and
// out of focus.
QColor groundColour(const FormHarness& h, QPalette::ColorGroup) {
    return h.form.drawingArea()->palette().color(QPalette::Active, QPalette::WindowText);
}

// The contrast of the caption's most distinct pixel with the ground, in a
// picture of the area; 1 when fewer than a few pixels stand out at all.
double drawnContrast(const QImage& picture, const QRect& caption, const QColor& ground) {
    double best = 1;
    int standingOut = 0;
    for (int y = caption.top(); y <= caption.bottom(); ++y) {
        for (int x = caption.left(); x <= caption.right(); ++x) {
            const double contrast = contrastRatio(picture.pixelColor(x, y), ground);
            best = std::max(best, contrast);
            standingOut += contrast > 1.5 ? 1 : 0;
        }
    }
    return standingOut >= 10 ? best : 1;
}

class CaptionColours : public ::testing::Test {
protected:
    void TearDown() override {
        QApplication::setPalette(saved_);
        settle();
    }

    const QPalette saved_ = QApplication::palette();
};

TEST_F(CaptionColours, TheUsualSchemeKeepsEveryCaptionsOwnColour) {
    FormHarness h;
    const QPalette& palette = h.form.drawingArea()->palette();
    for (const CaptionColour& caption : captions) {
        SCOPED_TRACE(caption.name);
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            EXPECT_EQ(textColour(h.label(caption.name), group), ownColour(caption, palette, group));
        }
    }
}

struct Scheme {
    const char* name;
    QPalette (*palette)();
};

class SchemeChange : public CaptionColours, public ::testing::WithParamInterface<Scheme> {};

// Every caption's colour reads on the area's ground, and so does what the
// picture shows of it; a caption whose own colour reads keeps it.
void expectReadableCaptions(const FormHarness& h) {
    const QPalette& palette = h.form.drawingArea()->palette();
    const QImage picture = h.form.drawingArea()->grab().toImage();
    // A corner where nothing is drawn shows the ground.
    EXPECT_EQ(picture.pixelColor(0, picture.height() - 1), groundColour(h, QPalette::Active));
    for (const CaptionColour& caption : captions) {
        SCOPED_TRACE(caption.name);
        const QLabel* label = h.label(caption.name);
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            const QColor ground = groundColour(h, group);
            const QColor own = ownColour(caption, palette, group);
            const QColor drawn = textColour(label, group);
            EXPECT_GE(contrastRatio(drawn, ground), readableTextContrast);
            // A colour that reads is kept as it is.
            if (contrastRatio(own, ground) >= readableTextContrast) {
                EXPECT_EQ(drawn, own);
            }
        }
        EXPECT_GE(drawnContrast(picture, label->geometry(), groundColour(h, QPalette::Active)),
                  readableTextContrast);
    }
}

TEST_P(SchemeChange, EveryCaptionReadsAfterTheSchemeChangesWhileTheWindowIsOpen) {
    FormHarness h;
    h.click("mnurun1");
    QApplication::setPalette(GetParam().palette());
    settle();
    ASSERT_EQ(h.form.drawingArea()->palette().color(QPalette::Window),
              GetParam().palette().color(QPalette::Window));
    expectReadableCaptions(h);
}

// As qt6ct does when its settings change: every widget gets the scheme's
// whole palette, the captions after the area.
TEST_P(SchemeChange, EveryCaptionReadsWhenTheThemeGivesEveryWidgetThePalette) {
    FormHarness h;
    h.click("mnurun1");
    const QPalette scheme = GetParam().palette();
    QApplication::setPalette(scheme);
    h.form.setPalette(scheme);
    h.form.drawingArea()->setPalette(scheme);
    for (const CaptionColour& caption : captions)
        h.label(caption.name)->setPalette(scheme);
    settle();
    expectReadableCaptions(h);
}

TEST_P(SchemeChange, BackToTheUsualSchemeTheAreaLooksAsBefore) {
    FormHarness h;
    h.click("mnurun1");
    const QImage before = h.form.drawingArea()->grab().toImage();
    QApplication::setPalette(GetParam().palette());
    settle();
    ASSERT_NE(h.form.drawingArea()->grab().toImage(), before);
    QApplication::setPalette(saved_);
    settle();
    EXPECT_EQ(h.form.drawingArea()->grab().toImage(), before);
}

// The dots keep their red wherever it shows (3 : 1), and take the palette
// colour that shows best where it would not.
TEST_P(SchemeChange, TheDotsShowOnTheGround) {
    FormHarness h;
    h.click("mnurun1");
    QApplication::setPalette(GetParam().palette());
    settle();
    DrawingArea* area = h.form.drawingArea();
    const QColor ground = groundColour(h, QPalette::Active);
    const QColor dots = area->drawnDotColour();
    EXPECT_GE(contrastRatio(dots, ground), visibleGraphicContrast);
    if (contrastRatio(QColor(255, 0, 0), ground) >= visibleGraphicContrast) {
        EXPECT_EQ(dots, QColor(255, 0, 0));
    }
    // The centre hole, 9.5 / 21 across and halfway down, in that colour.
    const QImage picture = area->grab().toImage();
    const QPoint centre(int(9.5 / 21 * area->width()), area->height() / 2);
    bool found = false;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx)
            found = found || picture.pixelColor(centre + QPoint(dx, dy)) == dots;
    }
    EXPECT_TRUE(found);
}

INSTANTIATE_TEST_SUITE_P(Schemes, SchemeChange,
                         ::testing::Values(Scheme{"darker", darkerSchemePalette},
                                           Scheme{"gtkDark", gtkDarkPalette},
                                           Scheme{"gtkDarkQt68", gtkDarkQt68Palette},
                                           Scheme{"midGreyMenuText", midGreyMenuTextPalette},
                                           Scheme{"highContrast", highContrastPalette}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace holelayout::testing
