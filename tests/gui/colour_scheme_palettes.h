#pragma once

// Palettes of colour schemes in which the drawing area's ground is light:
// the colours of every role in QPalette::ColorRole's order, as a qt6ct
// colour scheme file lists them.

#include <QColor>
#include <QPalette>
#include <QString>
#include <QStringList>

namespace holelayout::testing {

inline void setGroup(QPalette& palette, QPalette::ColorGroup group, const char* roleColours) {
    const QStringList colours = QString::fromLatin1(roleColours).split(QLatin1Char(' '));
    for (int role = 0; role < colours.size(); ++role) {
        if (role == QPalette::NoRole) continue;
        palette.setColor(group, QPalette::ColorRole(role), QColor::fromString(colours[role]));
    }
}

inline QPalette schemePalette(const char* active, const char* inactive, const char* disabled) {
    QPalette palette;
    setGroup(palette, QPalette::Active, active);
    setGroup(palette, QPalette::Inactive, inactive);
    setGroup(palette, QPalette::Disabled, disabled);
    return palette;
}

// qt6ct's "darker" scheme.
inline QPalette darkerSchemePalette() {
    const char* active =
        "#ffffff #424245 #979797 #5e5c5b #302f2e #4a4947 #ffffff #ffffff #ffffff #3d3d3d #222020 "
        "#e7e4e0 #12608a #f9f9f9 #0986d3 #a70b06 #5c5b5a #ffffff #3f3f36 #ffffff #80ffffff";
    const char* disabled =
        "#808080 #424245 #979797 #5e5c5b #302f2e #4a4947 #808080 #ffffff #808080 #3d3d3d #222020 "
        "#e7e4e0 #12608a #808080 #0986d3 #a70b06 #5c5b5a #ffffff #3f3f36 #ffffff #80ffffff";
    return schemePalette(active, active, disabled);
}

// Qt's GTK 3 platform theme with Adwaita's dark variant (Qt 6.4).
inline QPalette gtkDarkPalette() {
    const char* active =
        "#f0f0f0 #323232 #4b4b4b #2a2a2a #212121 #262626 #f0f0f0 #4b4b4b #f0f0f0 #242424 #323232 "
        "#191919 #308cc6 #f0f0f0 #308cc6 #ff00ff #2b2b2b #000000 #ffffdc #000000 #80f0f0f0";
    const char* disabled =
        "#828282 #323232 #4b4b4b #2a2a2a #bebebe #262626 #828282 #4b4b4b #828282 #323232 #323232 "
        "#252525 #919191 #f0f0f0 #308cc6 #ff00ff #2b2b2b #000000 #ffffdc #000000 #80f0f0f0";
    return schemePalette(active, active, disabled);
}

// The same with Qt 6.8, whose windows out of focus have GTK's mid-grey
// text.
inline QPalette gtkDarkQt68Palette() {
    const char* active =
        "#ffffff #323232 #3e3e3e #383838 #2c2c2c #383838 #ffffff #ffffff #ffffff #323232 #323232 "
        "#020202 #15539e #ffffff #308cc6 #ff00ff #2f2f2f #000000 #ffffdc #000000 #9b9b9b";
    const char* inactive =
        "#919190 #323232 #3e3e3e #383838 #2c2c2c #383838 #ffffff #ffffff #ffffff #323232 #323232 "
        "#020202 #15539e #ffffff #308cc6 #ff00ff #2f2f2f #000000 #ffffdc #000000 #9b9b9b";
    const char* disabled =
        "#989898 #323232 #3e3e3e #383838 #2c2c2c #383838 #989898 #ffffff #989898 #323232 #323232 "
        "#020202 #15539e #ffffff #308cc6 #ff00ff #2f2f2f #000000 #ffffdc #000000 #9b9b9b";
    return schemePalette(active, inactive, disabled);
}

// A scheme whose menu text is mid grey in every state, as GTK's is for a
// window out of focus: the dots' red hardly shows on it.
inline QPalette midGreyMenuTextPalette() {
    QPalette palette = gtkDarkQt68Palette();
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::WindowText, QColor(0x91, 0x91, 0x90));
    }
    return palette;
}

// A high-contrast scheme: white text on black, black highlighted text on
// yellow, and light grey bevels.
inline constexpr const char* highContrastColours =
    "#ffffff #000000 #ffffff #c0c0c0 #808080 #a0a0a0 #ffffff #ffffff #ffffff #000000 #000000 "
    "#000000 #ffff00 #000000 #00ffff #ff00ff #202020 #000000 #000000 #ffffff #c0c0c0";

inline QPalette highContrastPalette() {
    return schemePalette(highContrastColours, highContrastColours, highContrastColours);
}

}  // namespace holelayout::testing
