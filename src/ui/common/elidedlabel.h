#pragma once

#include <QLabel>

// One line of plain text holding an outside name, cut in the middle to the label's width, with
// the whole name as its tooltip once it is cut. Text around the name ("Rename “" and "”") is
// always shown whole. Until the label is first laid out it shows everything. GUI thread.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void setName(const QString &name, const QString &before = {}, const QString &after = {});
    const QString &name() const { return m_name; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fit();

    QString m_name;
    QString m_before;
    QString m_after;
};
