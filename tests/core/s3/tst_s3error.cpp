/*
 * Checks how the body of an S3 reply turns into a result or an S3Error, and what text the user
 * then reads. A failed status goes through S3Error::from, which falls back to the bare status when
 * the body is no Error document. A successful one goes through S3Error::resultDocument, which
 * gives back the parsed root or throws, since S3 can report a failure under status 200. For a
 * batch delete, deleteFailures then looks inside that root for entries that failed. No server is
 * involved: the bodies are written out in the data tables.
 */
#include "core/error.h"
#include "core/s3/s3error.h"
#include "core/s3/xmlnode.h"

#include <QTest>

// Lets the enum be a column of the data tables, which hold their values as QVariant. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(S3Error::Kind)

namespace {

// Three failures with a success between them, so counting all entries would give 4. The keys,
// codes and messages of the first two differ, which shows which one was reported.
const QByteArray kDeleteResultOfThree =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<DeleteResult xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\">\n"
    "  <Error><Key>a/b.txt</Key><Code>AccessDenied</Code><Message>M</Message></Error>\n"
    "  <Error><Key>c</Key><Code>InternalError</Code><Message>N</Message></Error>\n"
    "  <Deleted><Key>d</Key></Deleted>\n"
    "  <Error><Key>e</Key><Code>InternalError</Code></Error>\n"
    "</DeleteResult>\n";

} // namespace

class TstS3Error : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void describesEachCase_data();
    void describesEachCase();
    void readsTheErrorDocumentOfAFailedReply_data();
    void readsTheErrorDocumentOfAFailedReply();
    void readsTheFirstFailureOfABatchDelete_data();
    void readsTheFirstFailureOfABatchDelete();
    void findsNoFailureInASuccessfulBatchDelete_data();
    void findsNoFailureInASuccessfulBatchDelete();
    void readsTheExpectedResultDocument_data();
    void readsTheExpectedResultDocument();
    void refusesAnyOtherSuccessfulReply_data();
    void refusesAnyOtherSuccessfulReply();
};

// An empty message drops the colon: a service error is then its code alone, and a partial delete
// ends in a full stop. Just a count of 1 takes the singular; 0 takes the plural like 1000.
void TstS3Error::describesEachCase_data()
{
    QTest::addColumn<S3Error>("error");
    QTest::addColumn<QString>("text");

    QTest::newRow("service without message")
        << S3Error::service(QStringLiteral("NoSuchKey"), QStringLiteral(""), 404)
        << QStringLiteral("NoSuchKey");
    QTest::newRow("service with message")
        << S3Error::service(QStringLiteral("NoSuchKey"), QStringLiteral("The key does not exist."),
                            404)
        << QStringLiteral("NoSuchKey: The key does not exist.");
    QTest::newRow("bad response") << S3Error::badResponse(403) << "Server returned HTTP 403.";
    QTest::newRow("one object") << S3Error::partialDelete(1, QStringLiteral(""))
                                << QStringLiteral("1 object could not be deleted.");
    QTest::newRow("one object with message") << S3Error::partialDelete(1, QStringLiteral("x"))
                                             << QStringLiteral("1 object could not be deleted: x");
    QTest::newRow("no objects") << S3Error::partialDelete(0, QStringLiteral(""))
                                << QStringLiteral("0 objects could not be deleted.");
    QTest::newRow("many objects") << S3Error::partialDelete(1000, QStringLiteral("x"))
                                  << QStringLiteral("1000 objects could not be deleted: x");
    QTest::newRow("invalid URL") << S3Error::invalidURL() << "Could not build a valid request URL.";
    QTest::newRow("unparsable") << S3Error::unparsableResponse()
                                << "Could not parse the server response.";
}

void TstS3Error::describesEachCase()
{
    QFETCH(S3Error, error);
    QFETCH(QString, text);
    QCOMPARE(error.text(), text);
    // what() has to carry the same text in UTF-8, for code that knows nothing but std::exception.
    QCOMPARE(QString::fromUtf8(error.what()), text);

    // The UI catches the common base and shows its text.
    try {
        throw error;
    } catch (const CairnboxError &caught) {
        QCOMPARE(caught.text(), text);
    }
}

// The first rows hold an Error document and give a Service error; a document with too many
// elements and bodies that are something else give BadResponse with empty code and message. The
// row with too many elements has its code and message in front, yet the whole document is refused,
// not read up to the limit.
void TstS3Error::readsTheErrorDocumentOfAFailedReply_data()
{
    // Bodies are wrapped in QByteArray because Qt Test stores a bare string literal as a QString,
    // which wouldn't match this column's type. The text columns below can take bare literals for
    // the same reason.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<S3Error::Kind>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");

    const auto service = S3Error::Kind::Service;
    const auto bad = S3Error::Kind::BadResponse;
    QTest::newRow("code, empty message")
        << QByteArray("<Error><Code>C</Code><Message></Message></Error>") << 404 << service << "C"
        << ""
        << "C";
    QTest::newRow("code and message")
        << QByteArray("<Error><Code>C</Code><Message>M</Message><RequestId>r</RequestId></Error>")
        << 404 << service << "C"
        << "M"
        << "C: M";
    // The blanks around code and message come from the indentation and are trimmed, and the S3
    // namespace on the root makes no difference.
    QTest::newRow("indented, namespaced")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<Error xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\">\n"
                      "  <Code>\n    C\n  </Code>\n  <Message>\n    M\n  </Message>\n</Error>\n")
        << 409 << service << "C"
        << "M"
        << "C: M";
    // A missing Code is replaced by "UnknownError", while an empty one, in the next row, stays
    // empty and leaves the text starting with a colon.
    QTest::newRow("no code") << QByteArray("<Error><Message>M</Message></Error>") << 500 << service
                             << "UnknownError"
                             << "M"
                             << "UnknownError: M";
    QTest::newRow("empty code") << QByteArray("<Error><Code/><Message>M</Message></Error>") << 400
                                << service << ""
                                << "M"
                                << ": M";
    QTest::newRow("empty code and message")
        << QByteArray("<Error><Code></Code></Error>") << 400 << service << ""
        << ""
        << "";
    // A server's text is shown: a label lays out an unbroken million characters for seconds.
    const QByteArray endless(1000000, 'm');
    // The ellipsis counts towards the limit: kMaxOutsideTextChars - 1 letters and U+2026 make
    // exactly kMaxOutsideTextChars.
    const QString cut = QString(kMaxOutsideTextChars - 1, QLatin1Char('m')) + QChar(0x2026);
    QTest::newRow("message without end")
        << "<Error><Code>C</Code><Message>" + endless + "</Message></Error>" << 400 << service
        << "C" << cut << QStringLiteral("C: ") + cut;
    // Code and message are cut each on its own, so an endless code doesn't push the message out of
    // the text.
    QTest::newRow("code without end")
        << "<Error><Code>" + endless + "</Code><Message>M</Message></Error>" << 400 << service
        << cut << "M" << cut + QStringLiteral(": M");
    // Cut before a pair of surrogates, not inside it.
    const QString pairs = QString(kMaxOutsideTextChars - 2, QLatin1Char('m')) +
                          QString::fromUtf8("\U0001F600\U0001F600");
    // Each emoji takes two UTF-16 units, so the message is two units over the limit. Cutting after
    // kMaxOutsideTextChars - 1 units would keep half of the first emoji. The cut moves back by
    // one, and the result is one unit shorter than the limit allows.
    QTest::newRow("message cut before a surrogate pair")
        << "<Error><Code>C</Code><Message>" + pairs.toUtf8() + "</Message></Error>" << 400
        << service << "C" << pairs.left(kMaxOutsideTextChars - 2) + QChar(0x2026)
        << QStringLiteral("C: ") + pairs.left(kMaxOutsideTextChars - 2) + QChar(0x2026);
    // Each element costs memory: 64 MiB of them would take gigabytes.
    QTest::newRow("elements without end")
        << "<Error><Code>C</Code><Message>M</Message>" +
               QByteArray("<a/>").repeated(XmlNode::kMaxElements) + "</Error>"
        << 500 << bad << ""
        << ""
        << "Server returned HTTP 500.";
    // From here on the body says nothing usable, so the text falls back to the status. That also
    // keeps the markup of a proxy's HTML page away from the user.
    QTest::newRow("empty body") << QByteArray() << 403 << bad << ""
                                << ""
                                << "Server returned HTTP 403.";
    QTest::newRow("HTML page")
        << QByteArray("<!DOCTYPE html><html><body><h1>502 Bad Gateway</h1></body></html>") << 502
        << bad << ""
        << ""
        << "Server returned HTTP 502.";
    // An Error counts as the root alone, not somewhere below another element, and the name is
    // matched with its case, as the next row shows.
    QTest::newRow("other root") << QByteArray("<Errors><Error><Code>C</Code></Error></Errors>")
                                << 400 << bad << ""
                                << ""
                                << "Server returned HTTP 400.";
    QTest::newRow("lower-case root")
        << QByteArray("<error><Code>C</Code></error>") << 400 << bad << ""
        << ""
        << "Server returned HTTP 400.";
}

void TstS3Error::readsTheErrorDocumentOfAFailedReply()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(S3Error::Kind, kind);
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(QString, text);

    const S3Error error = S3Error::from(body, status);
    QCOMPARE(error.kind(), kind);
    // The status is kept for both kinds, so a caller can act on it even when the body named a
    // code.
    QCOMPARE(error.httpStatus(), status);
    QCOMPARE(error.code(), code);
    QCOMPARE(error.message(), message);
    QCOMPARE(error.text(), text);
}

// The first message is the key in quotes, a colon and the entry's message. Without a key the
// quotes go, and without a Message element the code takes its place. Just the first failure is
// described; the others are merely counted.
void TstS3Error::readsTheFirstFailureOfABatchDelete_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("failed");
    QTest::addColumn<QString>("firstMessage");
    QTest::addColumn<QString>("text");
    const QByteArray endless(1000000, 'm');
    const QString cut = QString(kMaxOutsideTextChars - 1, QLatin1Char('m')) + QChar(0x2026);

    QTest::newRow("three failures")
        << kDeleteResultOfThree << 3 << QStringLiteral("\u201Ca/b.txt\u201D: M")
        << QStringLiteral("3 objects could not be deleted: \u201Ca/b.txt\u201D: M");
    // An entry with nothing in it still counts as a failure. With no message to show, the text
    // ends after the count.
    QTest::newRow("bare entry") << QByteArray("<DeleteResult><Error/></DeleteResult>") << 1 << ""
                                << "1 object could not be deleted.";
    QTest::newRow("code when no message")
        << QByteArray("<DeleteResult><Error><Code>AccessDenied</Code></Error></DeleteResult>") << 1
        << "AccessDenied"
        << "1 object could not be deleted: AccessDenied";
    // A Message element that is present but empty is used as it is, so the code isn't shown and
    // the text ends after the colon. Compare the row above, where the element is missing.
    QTest::newRow("empty message wins over code")
        << QByteArray("<DeleteResult><Error><Key>k</Key><Code>C</Code><Message/></Error>"
                      "</DeleteResult>")
        << 1 << QStringLiteral("\u201Ck\u201D: ")
        << QStringLiteral("1 object could not be deleted: \u201Ck\u201D: ");
    // Key and message are each cut to the limit before they are joined, so the whole text can be
    // about twice as long but has a bound.
    QTest::newRow("key and message without end")
        << "<DeleteResult><Error><Key>" + endless + "</Key><Message>" + endless +
               "</Message></Error></DeleteResult>"
        << 1 << QStringLiteral("\u201C") + cut + QStringLiteral("\u201D: ") + cut
        << QStringLiteral("1 object could not be deleted: \u201C") + cut +
               QStringLiteral("\u201D: ") + cut;
    // The blanks stand before the XML declaration, where plain XML allows nothing, so they have to
    // be skipped before parsing.
    QTest::newRow("blanks before the document")
        << "\n \n   " + kDeleteResultOfThree << 3 << QStringLiteral("\u201Ca/b.txt\u201D: M")
        << QStringLiteral("3 objects could not be deleted: \u201Ca/b.txt\u201D: M");
}

void TstS3Error::readsTheFirstFailureOfABatchDelete()
{
    QFETCH(QByteArray, body);
    QFETCH(int, failed);
    QFETCH(QString, firstMessage);
    QFETCH(QString, text);

    // The document is held by a temporary that is gone after this statement, while the error is
    // read further down, so the error can't depend on it.
    const std::optional<S3Error> error =
        S3Error::deleteFailures(*S3Error::resultDocument(body, {u"DeleteResult"}));
    QVERIFY(error);
    QCOMPARE(error->kind(), S3Error::Kind::PartialDelete);
    QCOMPARE(error->failed(), failed);
    QCOMPARE(error->firstMessage(), firstMessage);
    QCOMPARE(error->text(), text);
}

// An empty DeleteResult means that everything was deleted, as in quiet mode just failures are
// listed. An Error below a Deleted entry isn't a failure either: direct children of the root are
// what counts.
void TstS3Error::findsNoFailureInASuccessfulBatchDelete_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("quiet result") << QByteArray(
        "<DeleteResult xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\"></DeleteResult>");
    QTest::newRow("deleted entries only")
        << QByteArray("<DeleteResult><Deleted><Key>a</Key></Deleted></DeleteResult>");
    QTest::newRow("nested error only")
        << QByteArray("<DeleteResult><Deleted><Error/></Deleted></DeleteResult>");
}

void TstS3Error::findsNoFailureInASuccessfulBatchDelete()
{
    QFETCH(QByteArray, body);
    // An empty optional is the sign of success, so a caller has to test it before it reads an
    // error.
    QVERIFY(!S3Error::deleteFailures(*S3Error::resultDocument(body, {u"DeleteResult"})));
}

void TstS3Error::readsTheExpectedResultDocument_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("plain") << QByteArray(
        "<CopyObjectResult><ETag>\"abc\"</ETag></CopyObjectResult>");
    // Blanks sent to keep the connection open while the server works, before the declaration.
    QTest::newRow("blanks, declaration, S3 namespace")
        << QByteArray("\n \n\t\r\n<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<CopyObjectResult xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\">"
                      "<ETag>\"abc\"</ETag></CopyObjectResult>");
}

void TstS3Error::readsTheExpectedResultDocument()
{
    QFETCH(QByteArray, body);
    // The second argument lists the root names the caller accepts; any other root throws. The ETag
    // comes back with its quotes, as it stood in the document.
    const auto root = S3Error::resultDocument(body, {u"CopyObjectResult"});
    QCOMPARE(root->childText(u"ETag"), QStringLiteral("\"abc\""));
}

// Each body came with a success status and still must not pass as success. Just an Error document
// tells the user what went wrong; the rest share one text, whether they are empty, cut off, not
// XML or some other document.
void TstS3Error::refusesAnyOtherSuccessfulReply_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<S3Error::Kind>("kind");
    QTest::addColumn<QString>("text");
    const QString unparsable = QStringLiteral("Could not parse the server response.");
    QTest::newRow("blanks, then an Error")
        << QByteArray("\n \n   <?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<Error><Code>InternalError</Code>"
                      "<Message>We encountered an internal error.</Message></Error>")
        << S3Error::Kind::Service
        << QStringLiteral("InternalError: We encountered an internal error.");
    QTest::newRow("empty") << QByteArray() << S3Error::Kind::UnparsableResponse << unparsable;
    QTest::newRow("blanks only") << QByteArray("\n   \n") << S3Error::Kind::UnparsableResponse
                                 << unparsable;
    QTest::newRow("HTML page") << QByteArray("<html><body><h1>OK</h1></body></html>")
                               << S3Error::Kind::UnparsableResponse << unparsable;
    // The ETag is complete here, but the root is never closed. A reader that stopped at the ETag
    // would take a reply that broke off for a finished copy.
    QTest::newRow("cut in the middle")
        << QByteArray("<?xml version=\"1.0\"?><CopyObjectResult><ETag>\"abc\"</ETag>")
        << S3Error::Kind::UnparsableResponse << unparsable;
    QTest::newRow("another result")
        << QByteArray("<CopyPartResult><ETag>\"abc\"</ETag></CopyPartResult>")
        << S3Error::Kind::UnparsableResponse << unparsable;
    // A root without a namespace or with the S3 one is accepted in the tests above. With any other
    // namespace the same name is a different element.
    QTest::newRow("another namespace")
        << QByteArray("<CopyObjectResult xmlns=\"urn:other\"><ETag>x</ETag></CopyObjectResult>")
        << S3Error::Kind::UnparsableResponse << unparsable;
    QTest::newRow("prefixed") << QByteArray("<s3:CopyObjectResult xmlns:s3=\"urn:other\"/>")
                              << S3Error::Kind::UnparsableResponse << unparsable;
    QTest::newRow("plain text") << QByteArray("OK") << S3Error::Kind::UnparsableResponse
                                << unparsable;
}

void TstS3Error::refusesAnyOtherSuccessfulReply()
{
    QFETCH(QByteArray, body);
    QFETCH(S3Error::Kind, kind);
    QFETCH(QString, text);
    try {
        // The result is dropped on purpose, as the exception is all that matters here.
        S3Error::resultDocument(body, {u"CopyObjectResult"});
        QFAIL("a reply without its result document was taken as success");
    } catch (const S3Error &error) {
        QCOMPARE(error.kind(), kind);
        QCOMPARE(error.text(), text);
        // A Service error found in a successful reply keeps status 200, so code that judges a
        // failure by its status can't rely on the number alone.
        if (kind == S3Error::Kind::Service)
            QCOMPARE(error.httpStatus(), 200);
    }
}

QTEST_GUILESS_MAIN(TstS3Error)
#include "tst_s3error.moc"
