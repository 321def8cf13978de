/*
 * Adjusts how a base style measures and draws menu items, and passes everything it does not change
 * on to that base. The size and spacing overrides feed the menu bar's size hint, which
 * fitMenuBarFont compares with the window's width, so a change to the padding also changes the
 * font size chosen. Drawing takes its colours from itemHighlight, with the ground that suits the
 * bar or the submenu. No state is kept between calls.
 */
#include "window/menu_bar_style.h"

#include <QPainter>
#include <QStyleOptionMenuItem>
#include <QWidget>

#include "window/readable_colour.h"

namespace holelayout {

namespace {

constexpr int itemPaddingPixels = 3;  // left and right of each caption
constexpr int itemPaddingTopBottom = 1;

}  // namespace

// The fill is settled first because the text lies on the fill, not on the ground: its contrast is
// measured against whatever colour the first step returned.
ItemHighlight itemHighlight(const QPalette& palette, QPalette::ColorRole ground) {
    const QPalette::ColorGroup group = palette.currentColorGroup();
    const QColor groundColour = palette.color(group, ground);
    const QColor fill = readableColour(palette.color(group, QPalette::Highlight), groundColour,
                                       palette, group, visibleGraphicContrast);
    const QColor text =
        readableColour(palette.color(group, QPalette::HighlightedText), fill, palette, group);
    return {fill, text};
}

MenuBarStyle::MenuBarStyle(const QString& base) : QProxyStyle(base) {}
MenuBarStyle::MenuBarStyle(QStyle* base) : QProxyStyle(base) {}

int MenuBarStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                              const QWidget* widget) const {
    if (metric == PM_MenuBarItemSpacing) return 0;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize MenuBarStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                     const QSize& contents, const QWidget* widget) const {
    // The base style's own item padding is left out entirely. A caption of 40 by 15 pixels gives
    // an item of 46 by 17, and the 6 extra pixels stay the same at every font size.
    if (type == CT_MenuBarItem) {
        return contents + QSize(2 * itemPaddingPixels, 2 * itemPaddingTopBottom);
    }
    return QProxyStyle::sizeFromContents(type, option, contents, widget);
}

int MenuBarStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const {
    if (hint == SH_MenuBar_AltKeyNavigation) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void MenuBarStyle::drawControl(ControlElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    // The cast gives null for an option of another type; selected is then false and the base style
    // draws the element.
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    const bool selected =
        item != nullptr && (item->state & State_Selected) && (item->state & State_Enabled);
    // Being selected is not enough on the bar: the item must also be pressed or open, or the bar
    // must have the focus, as MenuBarKeyboard::enter() gives it. An item merely under the pointer
    // keeps the base style's look.
    if (element == CE_MenuBarItem && selected &&
        ((item->state & State_Sunken) || (widget != nullptr && widget->hasFocus()))) {
        // The item's own text on the highlight, in every style alike.
        const ItemHighlight highlight = itemHighlight(item->palette, QPalette::Window);
        painter->fillRect(item->rect, highlight.fill);
        QPalette palette = item->palette;
        palette.setColor(QPalette::ButtonText, highlight.text);
        palette.setColor(QPalette::WindowText, highlight.text);
        drawItemText(painter, item->rect,
                     Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextDontClip | Qt::TextSingleLine,
                     palette, true, item->text, QPalette::ButtonText);
        return;
    }
    // The option is const, so the colours are changed in a copy; the base style still draws the
    // check mark, shortcut and arrow.
    if (element == CE_MenuItem && selected) {
        // The style's own highlight of a submenu item, in colours that show.
        QStyleOptionMenuItem shown = *item;
        const ItemHighlight highlight = itemHighlight(item->palette, QPalette::Base);
        shown.palette.setColor(QPalette::Highlight, highlight.fill);
        shown.palette.setColor(QPalette::HighlightedText, highlight.text);
        QProxyStyle::drawControl(element, &shown, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

}  // namespace holelayout
