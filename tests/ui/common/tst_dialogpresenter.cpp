/*
 * Checks the message boxes that MessageBoxPresenter opens over a parent window: their width, their
 * buttons and the callback that reports the answer. The presenter's calls return while the box is
 * still open, so a test fetches the box with openBox(), presses a key or button and then waits for
 * the callback. Each test gets a fresh parent window, and the box is found as that window's child.
 */
#include "ui/common/dialogpresenter.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

class TstDialogPresenter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { m_window.reset(); }
    void confirmationIsWideWithADestructiveButton();
    void alertIsWide();

private:
    QMessageBox *openBox() const
    {
        // Gives null both when there is no box and when it does not appear in time, so callers
        // check the pointer before using it.
        auto *box = m_window->findChild<QMessageBox *>();
        return box && QTest::qWaitForWindowExposed(box) ? box : nullptr;
    }

    std::unique_ptr<QWidget> m_window;
    MessageBoxPresenter m_presenter;
};

void TstDialogPresenter::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 500);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TstDialogPresenter::confirmationIsWideWithADestructiveButton()
{
    // A list, not a flag, so that a second call of the callback for the same box would show up.
    QList<bool> answers;
    const DialogPresenter::Confirmation confirmation{
        QStringLiteral("Cairnbox"), QStringLiteral("Delete bucket \u201Cb\u201D?"),
        QStringLiteral("The bucket must be empty. This cannot be undone."),
        QStringLiteral("Delete Bucket")};
    m_presenter.confirm(m_window.get(), confirmation, [&](bool yes) { answers.append(yes); });
    QMessageBox *box = openBox();
    QVERIFY(box);
    QVERIFY2(box->width() >= MessageBoxPresenter::kMinimumWidth,
             qPrintable(QString::number(box->width())));
    // The explanation fits on one line.
    auto *explanation = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
    QVERIFY(explanation);
    // Two lines of text would need at least twice the line spacing, so a smaller height means the
    // text did not wrap.
    QVERIFY2(explanation->contentsRect().height() < 2 * explanation->fontMetrics().lineSpacing(),
             qPrintable(QString::number(explanation->contentsRect().height())));

    QPushButton *destructive = nullptr;
    for (QAbstractButton *button : box->buttons()) {
        // The button is looked up by role, since the order of buttons differs between platforms.
        if (box->buttonRole(button) == QMessageBox::DestructiveRole)
            destructive = static_cast<QPushButton *>(button);
    }
    QVERIFY(destructive);
    QCOMPARE(destructive->text(), QStringLiteral("Delete Bucket"));
    QVERIFY(destructive->palette().color(QPalette::ButtonText) !=
            box->palette().color(QPalette::ButtonText));
    // Return presses the default button, so the destructive one must not be it; a stray key press
    // would otherwise confirm.
    QVERIFY(!destructive->isDefault());

    // Escape counts as "no" and must still reach the callback.
    QTest::keyClick(box, Qt::Key_Escape);
    QTRY_COMPARE(answers, QList<bool>{false});
    // The box goes away once answered.
    QTRY_VERIFY(!m_window->findChild<QMessageBox *>());

    m_presenter.confirm(m_window.get(), confirmation, [&](bool yes) { answers.append(yes); });
    // openBox() takes the first message box it finds, which is why the earlier one had to be gone
    // before asking again.
    box = openBox();
    QVERIFY(box);
    for (QAbstractButton *button : box->buttons()) {
        if (box->buttonRole(button) == QMessageBox::DestructiveRole)
            QTest::mouseClick(button, Qt::LeftButton);
    }
    // The first answer is still in the list, so the click has to add exactly one "yes" after it.
    QTRY_COMPARE(answers, (QList<bool>{false, true}));
}

void TstDialogPresenter::alertIsWide()
{
    int dismissed = 0;
    // The text is far too short to widen the box, so the width checked below must come from the
    // minimum.
    m_presenter.alert(m_window.get(), QStringLiteral("Cairnbox"), QStringLiteral("Short."),
                      [&] { ++dismissed; });
    QMessageBox *box = openBox();
    QVERIFY(box);
    QVERIFY(box->width() >= MessageBoxPresenter::kMinimumWidth);
    QTest::keyClick(box, Qt::Key_Return);
    QTRY_COMPARE(dismissed, 1);
}

QTEST_MAIN(TstDialogPresenter)
#include "tst_dialogpresenter.moc"
