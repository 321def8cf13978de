/*
 * Turns the output of three poppler tools into one PdfReading, with shapes and words in inches.
 * readPdf picks the file through pdfToRead, then runs pdfinfo, pdftocairo and pdftotext in turn
 * and stops at the first that fails, returning what was gathered so far. readSvgPage walks the SVG
 * once, carrying transforms and paint down the element tree, and sorts the visible paths into
 * filled shapes and bare outlines. readWordBoxes collects the words and joins them into the page's
 * text.
 */
#include "tests/print/pdf_reading.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTransform>
#include <QXmlStreamReader>
#include <algorithm>
#include <limits>

#include "tests/print/pdf_handover.h"
#include "tests/print/tool_run.h"

namespace holelayout::testing {

namespace {

QList<double> numbersIn(const QString& text) {
    // A sign starts a new number even without a separator, so "10-5" gives 10 and -5; commas,
    // blanks and letters between numbers are skipped.
    static const QRegularExpression number(
        QStringLiteral(R"([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)"));
    QList<double> values;
    auto match = number.globalMatch(text);
    while (match.hasNext())
        values << match.next().captured().toDouble();
    return values;
}

// The SVG transform attribute: a list of matrix, translate and scale.
QTransform parseTransform(const QString& text) {
    static const QRegularExpression item(QStringLiteral(R"((\w+)\s*\(([^)]*)\))"));
    // For "translate(10,0) scale(2)" the product puts the scale before the translation, so x = 3
    // becomes 6, then 16.
    QTransform result;
    auto match = item.globalMatch(text);
    while (match.hasNext()) {
        const auto m = match.next();
        const QString kind = m.captured(1);
        const QList<double> v = numbersIn(m.captured(2));
        QTransform step;
        if (kind == QStringLiteral("matrix") && v.size() == 6) {
            step = QTransform(v[0], v[1], v[2], v[3], v[4], v[5]);
        } else if (kind == QStringLiteral("translate") && !v.isEmpty()) {
            step = QTransform::fromTranslate(v[0], v.size() > 1 ? v[1] : 0);
        } else if (kind == QStringLiteral("scale") && !v.isEmpty()) {
            step = QTransform::fromScale(v[0], v.size() > 1 ? v[1] : v[0]);
        }
        // SVG applies the rightmost item first.
        result = step * result;
    }
    return result;
}

// The points that lie on the outline of a path made of absolute M, L, C
// and Z commands, as cairo writes them.
std::vector<QPointF> onCurvePoints(const QString& d) {
    static const QRegularExpression command(QStringLiteral(R"(([MLCZmlcz])([^MLCZmlcz]*))"));
    std::vector<QPointF> points;
    auto match = command.globalMatch(d);
    while (match.hasNext()) {
        const auto m = match.next();
        const QList<double> v = numbersIn(m.captured(2));
        const QChar c = m.captured(1).at(0).toUpper();
        // A C command carries two control points and an end point, of which the loop below keeps
        // the end: "C 73.44 144.8 72.8 145.44 72 145.44" gives (72, 145.44). Control points can
        // lie off the curve and would widen the measured box. Several groups after one letter each
        // give a point, and an incomplete last group is dropped.
        const qsizetype group = c == QLatin1Char('C') ? 6 : 2;
        if (c == QLatin1Char('Z')) continue;
        for (qsizetype i = 0; i + group <= v.size(); i += group) {
            points.emplace_back(v[i + group - 2], v[i + group - 1]);
        }
    }
    return points;
}

QString styleValue(const QString& style, const QString& key) {
    for (const QString& part : style.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        // The whole key has to match, so asking for fill does not pick up fill-rule or
        // fill-opacity.
        if (colon > 0 && part.left(colon).trimmed() == key) return part.mid(colon + 1).trimmed();
    }
    return QString();
}

// An element's fill or stroke, without spaces: from its style (older cairo
// writes style="fill:rgb(0%,0%,0%);..."), else from its attribute (cairo
// 1.18 writes fill="rgb(0%, 0%, 0%)"), else inherited from its parent.
// Unlike SVG, where the initial fill is black, no fill at all counts as
// unfilled: cairo names every fill, and so no outline is taken for a disc.
QString paintOf(const QXmlStreamAttributes& attributes, const QString& property,
                const QString& inherited) {
    QString paint = styleValue(attributes.value(QStringLiteral("style")).toString(), property);
    if (paint.isEmpty()) paint = attributes.value(property).toString();
    if (paint.isEmpty()) return inherited;
    // Without blanks both spellings of a colour become the same text, which the comparison with
    // black in readSvgPage needs.
    return paint.remove(QLatin1Char(' '));
}

bool painted(const QString& paint) { return !paint.isEmpty() && paint != QStringLiteral("none"); }

}  // namespace

void readSvgPage(const QByteArray& svg, PdfReading& reading) {
    QXmlStreamReader xml(svg);
    // The three stacks grow and shrink together, one entry for an open element above a base entry,
    // so back() is valid at any depth and holds the parent's values when a child starts.
    std::vector<QTransform> transforms{QTransform()};
    std::vector<QString> fills{QString()};
    std::vector<QString> strokes{QString()};
    int hidden = 0;  // depth inside definitions, clip paths and masks
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = xml.name().toString();
            const auto attributes = xml.attributes();
            const QTransform own =
                parseTransform(attributes.value(QStringLiteral("transform")).toString());
            // Qt applies the left factor first: the element's own transform, then its ancestors'.
            // A square from 0 to 18 under matrix(1,0,0,1,27,9) lands at 27 to 45 across and 9 to
            // 27 down.
            transforms.push_back(own * transforms.back());
            fills.push_back(paintOf(attributes, QStringLiteral("fill"), fills.back()));
            strokes.push_back(paintOf(attributes, QStringLiteral("stroke"), strokes.back()));
            if (name == QStringLiteral("defs") || name == QStringLiteral("clipPath") ||
                name == QStringLiteral("mask") || name == QStringLiteral("pattern") ||
                name == QStringLiteral("symbol")) {
                ++hidden;
            }
            // The stacks and the depth are updated before this exit, because the end tag undoes
            // them for skipped elements too.
            if (hidden > 0 || name != QStringLiteral("path")) continue;
            const QString& fill = fills.back();
            if (!painted(fill) && !painted(strokes.back())) continue;

            // The box starts inside out, so the first point sets all four sides. A path without
            // points leaves left above right and is dropped below.
            double left = std::numeric_limits<double>::max(), top = left;
            double right = std::numeric_limits<double>::lowest(), bottom = right;
            for (const QPointF& p :
                 onCurvePoints(attributes.value(QStringLiteral("d")).toString())) {
                const QPointF page = transforms.back().map(p);
                left = std::min(left, page.x());
                right = std::max(right, page.x());
                top = std::min(top, page.y());
                bottom = std::max(bottom, page.y());
            }
            if (left > right) continue;
            if (!painted(fill)) {
                reading.strokes.push_back({left / 72, top / 72, right / 72, bottom / 72});
                continue;
            }
            const QString black = QStringLiteral("rgb(0%,0%,0%)");
            // 72 points make an inch: a path from 70.56 to 73.44 across has its centre at 144 / 2
            // / 72 = 1 and a half width of 2.88 / 2 / 72 = 0.02.
            reading.discs.push_back({(left + right) / 2 / 72, (top + bottom) / 2 / 72,
                                     (right - left) / 2 / 72, (bottom - top) / 2 / 72,
                                     fill == black});
        } else if (token == QXmlStreamReader::EndElement) {
            const QString name = xml.name().toString();
            // These names must match those counted at the start tag, or hidden would drift from
            // the real depth and the wrong paths would be measured.
            if (name == QStringLiteral("defs") || name == QStringLiteral("clipPath") ||
                name == QStringLiteral("mask") || name == QStringLiteral("pattern") ||
                name == QStringLiteral("symbol")) {
                --hidden;
            }
            transforms.pop_back();
            fills.pop_back();
            strokes.pop_back();
        }
    }
    if (xml.hasError()) reading.error = QStringLiteral("unreadable SVG: ") + xml.errorString();
}

void readWordBoxes(const QByteArray& xhtml, PdfReading& reading) {
    QXmlStreamReader xml(xhtml);
    QStringList texts;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() != QStringLiteral("word")) continue;
        // Taken before readElementText() below, which moves the reader on to the end tag, where
        // the word's attributes are gone.
        const auto attributes = xml.attributes();
        const auto inches = [&](const char* name) {
            return attributes.value(QLatin1String(name)).toDouble() / 72;
        };
        MeasuredWord word{QString(), inches("xMin"), inches("yMin"), inches("xMax"),
                          inches("yMax")};
        word.text = xml.readElementText();
        texts << word.text;
        reading.words.push_back(word);
    }
    if (xml.hasError()) reading.error = QStringLiteral("unreadable words: ") + xml.errorString();
    reading.text = texts.join(QLatin1Char(' '));
}

PdfReading readPdf(const QString& printed, int page) {
    PdfReading reading;
    if (pdfHandover() == PdfHandover::HandOver) {
        reading.error =
            QStringLiteral("this run hands its PDFs over to be read by the Linux build");
        return reading;
    }
    const QString path = pdfToRead(printed);
    if (!QFileInfo(path).isFile()) {
        reading.error = QStringLiteral("no PDF at ") + path;
        return reading;
    }
    QByteArray info;
    if (!runTool(QStringLiteral("pdfinfo"), {path}, info, reading.error)) return reading;
    for (const QString& line : QString::fromUtf8(info).split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("Pages:"))) {
            reading.pages = line.mid(6).trimmed().toInt();
        } else if (line.startsWith(QStringLiteral("Page size:"))) {
            // The line reads like "612 x 792 pts (letter)". A digit in the paper's name, as in
            // "(A4)", can add a third number, so more than two are allowed and the first two
            // count.
            const QList<double> v = numbersIn(line.mid(10));
            if (v.size() >= 2) reading.pageSizePoints = QSizeF(v[0], v[1]);
        }
    }
    const QString number = QString::number(page);
    QByteArray svg;
    // The same number for -f and -l limits the output to one page, and the final "-" sends it to
    // standard output.
    if (!runTool(QStringLiteral("pdftocairo"),
                 {QStringLiteral("-svg"), QStringLiteral("-f"), number, QStringLiteral("-l"),
                  number, path, QStringLiteral("-")},
                 svg, reading.error)) {
        return reading;
    }
    readSvgPage(svg, reading);
    QByteArray words;
    if (!runTool(QStringLiteral("pdftotext"),
                 {QStringLiteral("-bbox"), QStringLiteral("-f"), number, QStringLiteral("-l"),
                  number, path, QStringLiteral("-")},
                 words, reading.error)) {
        return reading;
    }
    readWordBoxes(words, reading);
    return reading;
}

}  // namespace holelayout::testing
