/*
 * Puts a sound line on the clipboard and reads one back. Copying offers the line both in our own
 * format and as plain text; pasting prefers our format, and either way the content goes through
 * sound_of_text, which trims it, counts its fields and only then parses it. Failures come back as
 * text for the caller to show.
 */
#include "ui/sound_clipboard.h"

#include "ui/texts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>

namespace tonbrix {

namespace {

constexpr int sound_line_fields = 10;

} // namespace

// The caller owns the result; copy_sound_line hands it to the clipboard, which takes ownership.
QMimeData* sound_mime_data(const std::string& line) {
    auto* data = new QMimeData;
    data->setData(sound_mime_type, QByteArray::fromStdString(line));
    data->setText(QString::fromStdString(line).trimmed());
    return data;
}

void copy_sound_line(const std::string& line) {
    QGuiApplication::clipboard()->setMimeData(sound_mime_data(line));
}

Result<SoundLine> sound_of_text(const QString& text) {
    const QString line = text.trimmed();
    if (line.isEmpty())
        return fail("it holds no text");
    // The ends are trimmed already, so a line break found here lies between two pieces of text.
    if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
        return fail("it holds more than one line");
    // A sound line's separators: blanks, tabs and commas.
    static const QRegularExpression separators(QStringLiteral("[ \\t,]+"));
    // Counted before parsing, so that a wrong count can be explained: in a line of ten numbers set
    // apart by blanks, "440,5" is cut in two and makes 11 fields, and the message then offers
    // 440.5.
    const qsizetype fields = line.split(separators, Qt::SkipEmptyParts).size();
    if (fields != sound_line_fields) {
        QString why = QStringLiteral("%1 has %2 fields, not the %3 of a sound line")
                          .arg(quoted(line))
                          .arg(fields)
                          .arg(sound_line_fields);
        // A number written with a decimal comma, as many locales write it, is two fields: a
        // comma between digits in a line of blanks. A line of commas alone has none.
        static const QRegularExpression blank(QStringLiteral("[ \\t]"));
        static const QRegularExpression decimal_comma(QStringLiteral("\\d+,\\d+"));
        const QRegularExpressionMatch comma = decimal_comma.match(line);
        if (line.contains(blank) && comma.hasMatch())
            why += QStringLiteral(": a decimal comma separates fields in a sound line; write %1")
                       .arg(comma.captured().replace(QLatin1Char(','), QLatin1Char('.')));
        return fail(why.toStdString());
    }
    Result<SoundLine> sound = parse_sound_line(line.toStdString());
    if (!sound)
        return fail(QStringLiteral("%1: %2")
                        .arg(quoted(line), QString::fromStdString(sound.error()))
                        .toStdString());
    return sound;
}

Result<SoundLine> pasted_sound() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return fail("it holds nothing");
    if (data->hasFormat(sound_mime_type))
        return sound_of_text(QString::fromUtf8(data->data(sound_mime_type)));
    return sound_of_text(data->text());
}

} // namespace tonbrix
