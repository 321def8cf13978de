#pragma once

#include <QColor>
#include <QPalette>
#include <QProxyStyle>

namespace holelayout {

// The highlight of the item that the keyboard is on, and its text: the
// palette's own where the highlight stands out at least 3 : 1 from the
// ground it replaces (a focus indicator must), otherwise the palette colour
// that stands out most; the text reads on it at 4.5 : 1 wherever the
// palette allows.
struct ItemHighlight {
    QColor fill;
    QColor text;
};
ItemHighlight itemHighlight(const QPalette& palette, QPalette::ColorRole ground);

// The desktop's own look for the menu bar and its submenu, with three
// changes:
// - compact items on the bar: a little padding around each caption and no
//   gap between items, so that long captions leave room for all of them;
// - the arrows, Return and Down work on the bar in every style (some turn
//   the bar's keyboard navigation off);
// - the item that the keyboard (or an open submenu) is on is filled with
//   the item highlight, in every style: some draw it like any other.
class MenuBarStyle final : public QProxyStyle {
public:
    explicit MenuBarStyle(const QString& base);
    explicit MenuBarStyle(QStyle* base);  // takes it over

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};

}  // namespace holelayout
