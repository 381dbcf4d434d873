/*
 * Runs the Cloudflare token checks, the account list and the pasted-input helpers of
 * CloudflareAuth against known answers. init starts a fake API that knows one account token, one
 * user token and two accounts, and points the variable CAIRNBOX_CLOUDFLARE_API at it, so calls go
 * to loopback unless a test sets another address. A test then compares the returned value, or the
 * type and text that failureOf makes of an exception, and reads the fake's request log to see what
 * was really sent. The table tests take their rows from the function of the same name that ends in
 * _data.
 */
#include "core/accounts/cloudflareauth.h"
#include "core/error.h"
#include "core/net/networkerror.h"
#include "support/cloudflarefake.h"
#include "support/faultserver.h"
#include "support/outputcapture.h"

#include <QTcpServer>
#include <QTest>

#include <functional>

// The API side against a loopback fake of the Cloudflare API (reached through the test seam);
// the pasted-input helpers as tables.
class TstCloudflareAuth : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls init and cleanup around every test function, and around every row of a table,
    // so no request, account list or variable value carries over from one to the next.
    void init();
    void cleanup();

    void verifiesAnAccountTokenThenAUserToken();
    void listsTheAccountsInTheirOrder();
    void theTokenLeavesOnlyInTheAuthorizationHeader();
    void failsWithTheAPIsTextOrTheDecoderText_data();
    void failsWithTheAPIsTextOrTheDecoderText();
    void networkFailuresPassThrough();
    void followsNoRedirect();
    void aTokenWithALineBreakIsNeverSent();
    void theSeamAcceptsOnlyLoopback();

    void derivesTheSecretFromTheTokenAsGiven();
    void normalizesAccountInput_data();
    void normalizesAccountInput();
    void classifiesPastedCredentials_data();
    void classifiesPastedCredentials();
    void survivesAnyShape();

private:
    // Tests that count requests or index into them rely on this being a new object with an empty
    // log.
    std::unique_ptr<CloudflareFake> m_fake;
};

namespace {

// The request path expected in verifiesAnAccountTokenThenAUserToken spells this value out, so the
// two must change together.
const QString kAccountID = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kAccountToken = QStringLiteral("acct-token-AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
const QString kUserToken = QStringLiteral("user-token-BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB");

// The user-facing text of whatever `call` throws, with its type's name.
std::pair<QString, QString> failureOf(const std::function<void()> &call)
{
    // C++ takes the first handler that fits, so CairnboxError stands last: placed first, it would
    // catch the types derived from it and report them under its own name. An exception that fits
    // none of the four leaves this function.
    try {
        call();
    } catch (const CloudflareAuth::AuthError &e) {
        return {QStringLiteral("AuthError"), e.text()};
    } catch (const CloudflareAuth::DecodingError &e) {
        return {QStringLiteral("DecodingError"), e.text()};
    } catch (const NetworkError &e) {
        return {QStringLiteral("NetworkError"), e.text()};
    } catch (const CairnboxError &e) {
        return {QStringLiteral("CairnboxError"), e.text()};
    }
    // A call that returns normally gives "none", so a test that expects an error fails at the
    // comparison of the type.
    return {QStringLiteral("none"), QString()};
}

} // namespace

void TstCloudflareAuth::init()
{
    m_fake = std::make_unique<CloudflareFake>();
    // The last field ties this token to kAccountID. The user token below leaves it empty, and the
    // account check refuses it.
    m_fake->addToken(
        {kAccountToken, QStringLiteral("account-token-id"), QStringLiteral("active"), kAccountID});
    m_fake->addToken({kUserToken, QStringLiteral("user-token-id"), QStringLiteral("active"), {}});
    m_fake->setAccounts(
        {{kAccountID, QStringLiteral("Main / Ops")},
         {QStringLiteral("fedcba9876543210fedcba9876543210"), QStringLiteral("Other")}});
    // Set only once the fake exists, because its address is not known earlier. Tests may overwrite
    // the variable, since cleanup takes it away whatever it holds.
    qputenv("CAIRNBOX_CLOUDFLARE_API", m_fake->apiBase().toEncoded());
}

void TstCloudflareAuth::cleanup()
{
    // The environment belongs to the whole process, so a value left here would reach the next test
    // after its server is gone.
    qunsetenv("CAIRNBOX_CLOUDFLARE_API");
    m_fake.reset();
}

void TstCloudflareAuth::verifiesAnAccountTokenThenAUserToken()
{
    QCOMPARE(CloudflareAuth::verifyAccountToken(kAccountToken, kAccountID),
             QStringLiteral("account-token-id"));

    // A user token fails the account check; the sheet then verifies it as a user token.
    const auto [type, text] =
        failureOf([] { CloudflareAuth::verifyAccountToken(kUserToken, kAccountID); });
    QCOMPARE(type, QStringLiteral("AuthError"));
    QCOMPARE(text, QStringLiteral("Invalid API Token"));
    QCOMPARE(CloudflareAuth::verifyToken(kUserToken), QStringLiteral("user-token-id"));

    // Three calls make three requests: index 0 is the account check that passes, 1 the account
    // check that fails, 2 the user check. A hidden retry or fallback inside verifyAccountToken
    // would change the count.
    const QList<CloudflareFake::Request> requests = m_fake->requests();
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests.at(0).target,
             QByteArray("/client/v4/accounts/0123456789abcdef0123456789abcdef/tokens/verify"));
    QCOMPARE(requests.at(2).target, QByteArray("/client/v4/user/tokens/verify"));
    QCOMPARE(requests.at(2).method, QByteArray("GET"));
}

void TstCloudflareAuth::listsTheAccountsInTheirOrder()
{
    // The same pairs in the same order as init hands to the fake. Comparing lists depends on
    // order, so sorting by name or ID in listAccounts would not go unnoticed if it moved them.
    const QList<CloudflareAuth::CloudflareAccount> expected{
        {kAccountID, QStringLiteral("Main / Ops")},
        {QStringLiteral("fedcba9876543210fedcba9876543210"), QStringLiteral("Other")}};
    QCOMPARE(CloudflareAuth::listAccounts(kUserToken), expected);
    // A token that reaches no account is an ordinary answer: the list is empty and nothing is
    // thrown.
    m_fake->setAccounts({});
    QCOMPARE(CloudflareAuth::listAccounts(kUserToken), {});
    QCOMPARE(m_fake->requests().last().target, QByteArray("/client/v4/accounts"));
}

void TstCloudflareAuth::theTokenLeavesOnlyInTheAuthorizationHeader()
{
    OutputCapture capture;
    // This marker proves that the capture works. Without it, the check that the token is absent
    // would also pass if nothing had been captured at all.
    qWarning("capturing");
    CloudflareAuth::verifyToken(kUserToken);
    CloudflareAuth::listAccounts(kUserToken);
    // The refused call is part of the run, so that the error path is covered by the log check too.
    // Its outcome does not matter here.
    failureOf([] { CloudflareAuth::verifyAccountToken(kUserToken, kAccountID); });
    const QByteArray logged = capture.finish();
    QVERIFY(logged.contains("capturing"));
    QVERIFY(!logged.contains(kUserToken.toUtf8()));
    for (const CloudflareFake::Request &request : m_fake->requests()) {
        QCOMPARE(request.headers.value("authorization"), "Bearer " + kUserToken.toUtf8());
        // Exactly one occurrence in the raw request, and the line above finds it in the header, so
        // it cannot also stand in the path, the body or another header.
        QCOMPARE(request.raw.count(kUserToken.toUtf8()), 1);
        QVERIFY(!request.target.contains(kUserToken.toUtf8()));
    }
    // Nor is it kept in an error text.
    const auto [type, text] =
        failureOf([] { CloudflareAuth::verifyAccountToken(kUserToken, kAccountID); });
    QVERIFY(!text.contains(kUserToken));
}

void TstCloudflareAuth::failsWithTheAPIsTextOrTheDecoderText_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");
    // The two DecodingError texts: this one for a body that is not JSON or has a value of the
    // wrong type, the next for a required key that is absent.
    const QString format =
        QStringLiteral("The data couldn’t be read because it isn’t in the correct format.");
    const QString missing = QStringLiteral("The data couldn’t be read because it is missing.");

    // A null result counts as a refusal with a fixed text, not as a decoding error, even though
    // success is true.
    QTest::newRow("success without a result")
        << 200 << QByteArray(R"({"success":true,"errors":[],"result":null})") << "AuthError"
        << "Cloudflare rejected this token.";
    // The second message is dropped. The line break inside the raw string is plain white space
    // between two JSON objects.
    QTest::newRow("first of two messages")
        << 200 << QByteArray(R"({"success":false,"errors":[{"code":1,"message":"First"},
                      {"message":"Second"}],"result":null})")
        << "AuthError"
        << "First";
    // The body decides, not the HTTP status: a 403 with a readable envelope gives its message,
    // while the 502 with an empty body further down gives the decoder's text.
    QTest::newRow("HTTP error with an envelope")
        << 403 << QByteArray(R"({"success":false,"errors":[{"message":"Forbidden here"}]})")
        << "AuthError"
        << "Forbidden here";
    QTest::newRow("not active")
        << 200
        << QByteArray(R"({"success":true,"errors":[],"result":{"id":"t","status":"expired"}})")
        << "AuthError"
        << "Token status is “expired”.";
    // The status is compared with its case, so only "active" passes, and the text quotes the value
    // as it was received.
    QTest::newRow("Active is not active")
        << 200
        << QByteArray(R"({"success":true,"errors":[],"result":{"id":"t","status":"Active"}})")
        << "AuthError"
        << "Token status is “Active”.";
    // The errors key is required even when success is true and the token is active.
    QTest::newRow("result without errors")
        << 200 << QByteArray(R"({"success":true,"result":{"id":"t","status":"active"}})")
        << "DecodingError" << missing;
    QTest::newRow("not JSON") << 200 << QByteArray("<html>Bad gateway</html>") << "DecodingError"
                              << format;
    QTest::newRow("empty body") << 502 << QByteArray() << "DecodingError" << format;
    // The text "true" is not converted to a boolean.
    QTest::newRow("success as text")
        << 200 << QByteArray(R"({"success":"true","errors":[],"result":{}})") << "DecodingError"
        << format;
    QTest::newRow("result of the wrong shape")
        << 200 << QByteArray(R"({"success":true,"errors":[],"result":[1,2]})") << "DecodingError"
        << format;
    // The API's texts are shown: a label lays out an unbroken million characters for seconds.
    const QByteArray endless(1000000, 'm');
    // The ellipsis counts towards the limit: with a limit of 100 the text would be 99 letters and
    // U+2026, 100 characters together.
    const QString cut = QString(kMaxOutsideTextChars - 1, QLatin1Char('m')) + QChar(0x2026);
    QTest::newRow("message without end")
        << 200 << R"({"success":false,"errors":[{"message":")" + endless + R"("}]})"
        << "AuthError" << cut;
    // Here the limit applies to the status value alone. The sentence is put around it after the
    // cut, so the whole text is longer than kMaxOutsideTextChars.
    QTest::newRow("status without end")
        << 200
        << R"({"success":true,"errors":[],"result":{"id":"t","status":")" + endless + R"("}})"
        << "AuthError" << QStringLiteral("Token status is “") + cut + QStringLiteral("”.");
    // A code alone does not make a valid error entry; each needs its message.
    QTest::newRow("error without a message")
        << 400 << QByteArray(R"({"success":false,"errors":[{"code":9}]})") << "DecodingError"
        << missing;
}

void TstCloudflareAuth::failsWithTheAPIsTextOrTheDecoderText()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, type);
    QFETCH(QString, text);
    // From here the fake gives this answer to whatever is asked, so the valid user token does not
    // help the call to succeed.
    m_fake->answerEverythingWith(status, body);
    const auto failure = failureOf([] { CloudflareAuth::verifyToken(kUserToken); });
    QCOMPARE(failure.first, type);
    QCOMPARE(failure.second, text);
}

void TstCloudflareAuth::networkFailuresPassThrough()
{
    // A port that nothing listens on.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    // Read before close, because serverPort gives 0 once the server no longer listens. listen
    // without a port lets the system pick a free one, and closing it makes a connection to it
    // fail.
    const quint16 port = closed.serverPort();
    closed.close();
    qputenv("CAIRNBOX_CLOUDFLARE_API",
            QStringLiteral("http://127.0.0.1:%1/client/v4").arg(port).toUtf8());
    const auto [type, text] = failureOf([] { CloudflareAuth::listAccounts(kUserToken); });
    QCOMPARE(type, QStringLiteral("NetworkError"));
    QCOMPARE(text, QStringLiteral("Could not connect to the server."));

    std::stop_source stop;
    // Stopped before the call begins, so the result does not depend on timing. The variable still
    // names the closed port, so cancellation has to win over the connection error.
    stop.request_stop();
    QVERIFY_THROWS_EXCEPTION(CancelledError,
                             CloudflareAuth::verifyToken(kUserToken, stop.get_token()));
}

void TstCloudflareAuth::followsNoRedirect()
{
    FaultServer server;
    FaultServer::Reply redirect = FaultServer::Reply::status(302, {}, "text/plain");
    // The target is a working address of the fake that would accept this token. If the redirect
    // were followed, the call would succeed and failureOf would give "none".
    redirect.headers.append({"Location", m_fake->apiBase().toEncoded() + "/user/tokens/verify"});
    server.setFallback(redirect);
    qputenv("CAIRNBOX_CLOUDFLARE_API", server.url().toEncoded() + "/client/v4");
    const auto [type, text] = failureOf([] { CloudflareAuth::verifyToken(kUserToken); });
    // The redirect is read as the final answer, and its empty body is not JSON.
    QCOMPARE(type, QStringLiteral("DecodingError"));
    QCOMPARE(server.requests().size(), 1);
    QVERIFY(m_fake->requests().isEmpty());
}

void TstCloudflareAuth::aTokenWithALineBreakIsNeverSent()
{
    // CR LF ends a header line in HTTP, so this token, written into a header as it stands, would
    // begin a second header.
    const QString injected = kUserToken + QStringLiteral("\r\nX-Injected: 1");
    const auto [type, text] = failureOf([&] { CloudflareAuth::verifyToken(injected); });
    QCOMPARE(type, QStringLiteral("AuthError"));
    // The same text as for a null result, though no request was made: the caller sees a rejected
    // token in both cases.
    QCOMPARE(text, QStringLiteral("Cloudflare rejected this token."));
    QVERIFY(m_fake->requests().isEmpty());
}

void TstCloudflareAuth::theSeamAcceptsOnlyLoopback()
{
    QCOMPARE(CloudflareAuth::apiBase(), m_fake->apiBase());
    // A host other than loopback is passed over without an error, and the real API address comes
    // back, just as when the variable is not set.
    qputenv("CAIRNBOX_CLOUDFLARE_API", "http://api.example.com:8080/client/v4");
    QCOMPARE(CloudflareAuth::apiBase(),
             QUrl(QStringLiteral("https://api.cloudflare.com/client/v4")));
    qunsetenv("CAIRNBOX_CLOUDFLARE_API");
    QCOMPARE(CloudflareAuth::apiBase(),
             QUrl(QStringLiteral("https://api.cloudflare.com/client/v4")));
    QCOMPARE(CloudflareAuth::r2TokenPageURL().toString(),
             QStringLiteral("https://dash.cloudflare.com/?to=/:account/r2/api-tokens"));
}

void TstCloudflareAuth::derivesTheSecretFromTheTokenAsGiven()
{
    // SHA-256 of "abc", the published vector.
    QCOMPARE(CloudflareAuth::s3SecretAccessKey(QStringLiteral("abc")),
             QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    const QString secret = CloudflareAuth::s3SecretAccessKey(kUserToken);
    QCOMPARE(secret.size(), 64);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(secret).hasMatch());
    // The token is not trimmed before hashing: one space at the end gives another secret. A caller
    // that holds pasted text has to trim it first.
    QVERIFY(CloudflareAuth::s3SecretAccessKey(kUserToken + QLatin1Char(' ')) != secret);
}

void TstCloudflareAuth::normalizesAccountInput_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("accountID");
    QTest::addColumn<std::optional<R2Jurisdiction>>("jurisdiction");
    using J = std::optional<R2Jurisdiction>;
    QTest::newRow("EU endpoint URL in capitals")
        << "  HTTPS://ABC.EU.R2.CLOUDFLARESTORAGE.COM/my-bucket \n"
        << "abc" << J(R2Jurisdiction::Eu);
    QTest::newRow("standard host") << "abc.r2.cloudflarestorage.com"
                                   << "abc" << J(R2Jurisdiction::Standard);
    QTest::newRow("fedramp host") << "abc.fedramp.r2.cloudflarestorage.com"
                                  << "abc" << J(R2Jurisdiction::Fedramp);
    // The port stands after the suffix, so the suffix does not match: the text comes back whole
    // and without a jurisdiction.
    QTest::newRow("host with a port") << "abc.r2.cloudflarestorage.com:443"
                                      << "abc.r2.cloudflarestorage.com:443" << J();
    // A bare ID says nothing about the jurisdiction, so that stays unset and only the case
    // changes.
    QTest::newRow("bare ID") << "0123456789ABCDEF0123456789ABCDEF"
                             << "0123456789abcdef0123456789abcdef" << J();
    QTest::newRow("white space only") << " \t\n "
                                      << "" << J();
    QTest::newRow("two schemes") << "x://y://z"
                                 << "y:" << J();
    // The jurisdiction can be set while the ID is empty, so a caller must test the ID by itself.
    QTest::newRow("only the suffix") << ".r2.cloudflarestorage.com"
                                     << "" << J(R2Jurisdiction::Standard);
    QTest::newRow("other domain") << "abc.r2.example.com"
                                  << "abc.r2.example.com" << J();
}

void TstCloudflareAuth::normalizesAccountInput()
{
    QFETCH(QString, input);
    QFETCH(QString, accountID);
    QFETCH(std::optional<R2Jurisdiction>, jurisdiction);
    const CloudflareAuth::AccountInput result = CloudflareAuth::normalizeAccountInput(input);
    QCOMPARE(result.accountID, accountID);
    QCOMPARE(result.jurisdiction, jurisdiction);
    // A host made from an ID is taken apart again.
    if (jurisdiction && !accountID.isEmpty()) {
        QCOMPARE(CloudflareAuth::normalizeAccountInput(host(*jurisdiction, accountID)),
                 (CloudflareAuth::AccountInput{accountID, jurisdiction}));
    }
}

void TstCloudflareAuth::classifiesPastedCredentials_data()
{
    using Kind = CloudflareAuth::PastedCredentialKind;
    QTest::addColumn<QString>("text");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("tokenShape");
    QTest::newRow("spaces and line breaks") << " \n\t\r\n" << Kind::Empty << false;
    // Hex digits count in either case. The last column is true for the hex kinds as well:
    // looksLikeAPIToken tests only the shape and does not mean that the kind is ApiToken.
    QTest::newRow("32 hex upper case") << QString(32, QLatin1Char('A')) << Kind::Hex32 << true;
    QTest::newRow("64 hex") << QString(64, QLatin1Char('f')) << Kind::Hex64 << true;
    // Hex digits of a length other than 32 or 64 fall through to ApiToken.
    QTest::newRow("40 hex") << QString(40, QLatin1Char('0')) << Kind::ApiToken << true;
    // 20 + 1 + 19 = 40 characters, a length that passes in the row above, so it is the dot that
    // rules this one out.
    QTest::newRow("40 with a dot")
        << QString(20, QLatin1Char('a')) + QStringLiteral(".") + QString(19, QLatin1Char('z'))
        << Kind::Unrecognized << false;
    // This row and the next fix the bounds of the length: 31 and 65 fail, where the rows with 32
    // and 64 characters pass.
    QTest::newRow("31 letters") << QString(31, QLatin1Char('x')) << Kind::Unrecognized << false;
    QTest::newRow("65 letters") << QString(65, QLatin1Char('x')) << Kind::Unrecognized << false;
    // Without the line break, 20 + 14 = 34 characters. The underscore and the hyphen are accepted.
    QTest::newRow("token after a line break")
        << QStringLiteral("\n") + QString(20, QLatin1Char('q')) + QStringLiteral("_-0123456789ab")
        << Kind::ApiToken << true;
    // 26 letters and 6 digits make 32, the length of Hex32, but g to z are not hex digits, so the
    // kind is ApiToken.
    QTest::newRow("32 letters and digits after a line break")
        << "\nabcdefghijklmnopqrstuvwxyz012345" << Kind::ApiToken << true;
    // Only the ends are trimmed. The space inside stays and rules out the text, though its 41
    // characters would fit.
    QTest::newRow("inner space") << QString(20, QLatin1Char('a')) + QStringLiteral(" ") +
                                        QString(20, QLatin1Char('b'))
                                 << Kind::Unrecognized << false;
    QTest::newRow("non-ASCII letters") << QString(40, QChar(0x00e9)) << Kind::Unrecognized << false;
    // 33 characters as given, 32 after trimming: the count is taken after the trim.
    QTest::newRow("hex with a trailing newline inside the count")
        << QString(32, QLatin1Char('a')) + QStringLiteral("\n") << Kind::Hex32 << true;
}

void TstCloudflareAuth::classifiesPastedCredentials()
{
    QFETCH(QString, text);
    QFETCH(CloudflareAuth::PastedCredentialKind, kind);
    QFETCH(bool, tokenShape);
    QCOMPARE(CloudflareAuth::classifyPastedCredential(text), kind);
    QCOMPARE(CloudflareAuth::looksLikeAPIToken(text), tokenShape);
}

void TstCloudflareAuth::survivesAnyShape()
{
    // Every shape of input gives an answer: unpaired surrogates, NULs, huge texts, only
    // separators.
    const QStringList inputs{QString(),
                             QString(QChar(0xd800)),
                             QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
                             QString(100000, QLatin1Char('/')),
                             QStringLiteral(":///"),
                             QStringLiteral("://"),
                             QString(1 << 20, QLatin1Char('a')),
                             QStringLiteral("ǅ.R2.CLOUDFLARESTORAGE.COM")};
    // The first three results are dropped, since what counts is that the calls return without
    // throwing. The digest has a fixed length, so 64 digits are due for every input.
    for (const QString &input : inputs) {
        CloudflareAuth::normalizeAccountInput(input);
        CloudflareAuth::classifyPastedCredential(input);
        CloudflareAuth::looksLikeAPIToken(input);
        QCOMPARE(CloudflareAuth::s3SecretAccessKey(input).size(), 64);
    }
}

// Builds a QCoreApplication, which needs no display. The moc output is included below because a
// class with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(TstCloudflareAuth)
#include "tst_cloudflareauth.moc"
