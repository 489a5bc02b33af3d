/*
 * Turns the engine's requirement lines and background colour text into Qt strings, and paints the
 * lines into a box of the artwork. Painting splits the box into equal rows, picks the largest font
 * size at which every line fits the width, and elides what still does not.
 */
#include "requirements_card.h"

#include <algorithm>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include "velmora/texts/reason_words.h"
#include "velmora/texts/requirement_words.h"

namespace {

QFont CardFont(int pixelSize)
{
    // The artwork's own face; fontconfig substitutes another CJK font where it is missing.
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(pixelSize);
    return font;
}

}  // namespace

QString BackgroundColoursText(const velmora::CheckSettings& settings)
{
    return QString::fromStdString(velmora::texts::BackgroundColoursText(settings));
}

QStringList RequirementLines(const velmora::CheckSettings& settings)
{
    QStringList lines;
    for (const std::string& line : velmora::texts::RequirementLines(settings))
        lines.append(QString::fromStdString(line));
    return lines;
}

void PaintRequirementLines(QPainter& painter, const QRectF& box, const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    // Rows share the box height evenly but never exceed 15 pixels: four lines in an 80-high box
    // get 15 each, leaving space below.
    const qreal rowHeight = std::min<qreal>(box.height() / qreal(lines.size()), 15.0);
    int pixelSize = 12;
    // Tries 12, 11 and 10 pixels; when none fits every line, the loop ends at 9, which is used
    // unchecked and relies on eliding.
    for (; pixelSize > 9; --pixelSize) {
        const QFontMetricsF metrics(CardFont(pixelSize));
        const bool fits = std::ranges::all_of(lines, [&](const QString& line) {
            return metrics.horizontalAdvance(line) <= box.width();
        });
        if (fits)
            break;
    }
    const QFont font = CardFont(pixelSize);
    const QFontMetricsF metrics(font);
    painter.save();
    painter.setFont(font);
    painter.setPen(QColor(0x3A, 0x46, 0x56));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRectF row(box.left(), box.top() + qreal(i) * rowHeight, box.width(), rowHeight);
        painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         metrics.elidedText(lines[i], Qt::ElideRight, box.width()));
    }
    painter.restore();
}
