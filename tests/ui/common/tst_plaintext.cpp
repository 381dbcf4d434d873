/*
 * Checks that plainToolTip() turns any text into a tooltip that reads exactly as given and does
 * not wrap into too many lines. The test shows real tooltips, finds the label Qt uses for them and
 * measures its height against that of a one-line tooltip. It then turns the label's markup back
 * into plain text and compares that with the input.
 */
#include "ui/common/plaintext.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

namespace {

// The label a tooltip shows for `text` over `widget`.
QLabel *showToolTip(QWidget *widget, const QString &text)
{
    QToolTip::showText(widget->mapToGlobal(QPoint(5, 5)), text, widget);
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // Qt's tooltip window is a private class derived from QLabel, so it can only be recognized
        // by its class name.
        if (window->inherits("QTipLabel") && window->isVisible())
            return static_cast<QLabel *>(window);
    }
    // Null means that no tooltip is on screen; callers must check for it.
    return nullptr;
}

} // namespace

class TstPlainText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void toolTipsAreWideAndLiteral_data();
    void toolTipsAreWideAndLiteral();
    void emptyTextGivesNoToolTip();
};

void TstPlainText::toolTipsAreWideAndLiteral_data()
{
    QTest::addColumn<QString>("text");
    // The highest number of lines allowed; fewer also pass, since the width depends on the font.
    QTest::addColumn<int>("lines");
    QTest::addRow("a favorite's path")
        << QStringLiteral("Work \u00B7 media-library/photos/2024/trips/") << 1;
    QTest::addRow("a one-sentence error")
        << QStringLiteral("SignatureDoesNotMatch: The request signature we calculated does not "
                          "match the signature you provided. Check your key and signing method.")
        << 2;
    // The tags and the "&lt;" must appear as typed, not as bold text and a "<".
    QTest::addRow("markup") << QStringLiteral("<b>bold</b> & <i>not</i> &lt;") << 1;
    QTest::addRow("line breaks") << QStringLiteral("first line\n  second, indented") << 2;
}

void TstPlainText::toolTipsAreWideAndLiteral()
{
    QFETCH(QString, text);
    QFETCH(int, lines);
    QWidget widget;
    widget.resize(200, 200);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));

    // A single letter gives the height of one line together with the label's margins, which the
    // count below subtracts.
    QLabel *label = showToolTip(&widget, plainToolTip(QStringLiteral("x")));
    QVERIFY(label);
    const int oneLine = label->height();
    const int lineSpacing = QFontMetrics(label->font()).lineSpacing();
    QToolTip::hideText();

    label = showToolTip(&widget, plainToolTip(text));
    QVERIFY(label);
    // Each further line adds one line spacing. With a spacing of 16 px, a label 16 px taller than
    // the one-line label gives 1 + 1 = 2 lines.
    const int shown = 1 + qRound(double(label->height() - oneLine) / lineSpacing);
    QVERIFY2(shown <= lines, qPrintable(QStringLiteral("%1 lines in %2 x %3 px")
                                            .arg(shown)
                                            .arg(label->width())
                                            .arg(label->height())));
    // Shown exactly as given: no markup read, nothing lost at the breaks.
    QTextDocument document;
    // Reading the markup back through a document undoes the escaping. It also turns non-breaking
    // spaces into ordinary ones, so the indentation in the "line breaks" row can match.
    document.setHtml(label->text());
    QString plain = document.toPlainText();
    // A text without line breaks of its own may have been given some to wrap it; each must stand
    // where a space was. A text with its own breaks is compared as it is.
    if (!text.contains(QLatin1Char('\n')))
        plain.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QCOMPARE(plain, text);
    QToolTip::hideText();
}

void TstPlainText::emptyTextGivesNoToolTip()
{
    // Empty must stay empty and not become markup around nothing, because QToolTip shows no
    // tooltip only for an empty string.
    QCOMPARE(plainToolTip(QString()), QString());
}

QTEST_MAIN(TstPlainText)
#include "tst_plaintext.moc"
