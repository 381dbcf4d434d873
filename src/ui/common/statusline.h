#pragma once

#include "ui/model/symbol.h"

#include <QColor>
#include <QWidget>

#include <optional>

class QLabel;

// One line of status under a form: a small symbol beside a text that wraps onto as many lines
// as it needs, in one colour. Outside text (server messages) shows as plain text; the sheets'
// own hints may use Markdown. GUI thread.
class StatusLine : public QWidget
{
    Q_OBJECT
public:
    explicit StatusLine(QWidget *parent = nullptr);

    // `markdown`: the text is the application's own and its **bold** parts are shown bold.
    // No symbol: the text stands alone.
    void set(std::optional<Symbol> symbol, const QColor &color, const QString &text,
             bool markdown = false);
    // Lets the user select and copy the text.
    void setSelectable(bool selectable);

    QString text() const { return m_text; }
    QLabel *label() const { return m_label; }

private:
    QLabel *m_icon;
    QLabel *m_label;
    QString m_text;
};

// Markdown (the application's own texts only) as the rich text a label shows.
QString markdownToLabelHtml(const QString &markdown);
