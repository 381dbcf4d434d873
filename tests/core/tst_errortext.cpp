/*
 * Checks that errorText() gives the same text for a stored exception pointer and for the exception
 * caught from it, and that systemErrorText() turns error numbers into the system's wording. The
 * first test runs once per row of its data function.
 */
#include "core/error.h"
#include "core/s3/s3error.h"

#include <QTest>

#include <cerrno>
#include <stdexcept>

// The one text a user sees for whatever a task caught.
class TstErrorText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void caughtFailureGivesItsText_data();
    void caughtFailureGivesItsText();
    void systemErrorIsTheSystemsOwnText();
};

// Lets the exception pointer travel in a QVariant, as a test data column needs.
Q_DECLARE_METATYPE(std::exception_ptr)

void TstErrorText::caughtFailureGivesItsText_data()
{
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("our own error") << std::make_exception_ptr(S3Error::unparsableResponse())
                                   << QStringLiteral("Could not parse the server response.");
    QTest::newRow("non-ASCII text")
        << std::make_exception_ptr(FileError(QStringLiteral("“ü”"))) << QStringLiteral("“ü”");
    QTest::newRow("another exception")
        << std::make_exception_ptr(std::runtime_error("plain")) << QStringLiteral("plain");
    // An int has no what() to read, so the general text is expected.
    QTest::newRow("no exception at all")
        << std::make_exception_ptr(42) << QStringLiteral("The operation could not be completed.");
}

void TstErrorText::caughtFailureGivesItsText()
{
    QFETCH(std::exception_ptr, error);
    QFETCH(QString, text);
    QCOMPARE(errorText(error), text);
    // Rethrows to check the call that takes a caught exception. The thrown 42 is no std::exception
    // and lands in the empty handler; the comparison above has covered it.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        QCOMPARE(errorText(e), text);
    } catch (...) {
    }
}

void TstErrorText::systemErrorIsTheSystemsOwnText()
{
    QCOMPARE(systemErrorText(ENOSPC), QStringLiteral("No space left on device"));
    QCOMPARE(systemErrorText(EROFS), QStringLiteral("Read-only file system"));
}

QTEST_GUILESS_MAIN(TstErrorText)
#include "tst_errortext.moc"
