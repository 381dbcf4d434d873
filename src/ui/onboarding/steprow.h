#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

// One numbered step of the sign-in form: a round badge (the number, or a checkmark once the step
// is done) beside the step's title and its content. GUI thread.
class StepRow : public QWidget
{
    Q_OBJECT
public:
    StepRow(int number, const QString &title, QWidget *parent = nullptr);

    // Adds a widget or a row to the content column, under the title.
    void addContent(QWidget *widget);
    void addContent(QLayout *layout);

    bool isDone() const { return m_done; }
    void setDone(bool done);
    QString title() const;

private:
    class Badge;
    Badge *m_badge;
    QLabel *m_title;
    QVBoxLayout *m_column;
    bool m_done = false;
};
