#include "ui/common/urlopener.h"

#include <QDesktopServices>
#include <QTest>
#include <QUrl>

// Stands in for the user's browser through the desktop's own hook for a scheme.
class Browser : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

class TstUrlOpener : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void anAddressTheDesktopCannotOpenIsReported();
};

void TstUrlOpener::anAddressTheDesktopCannotOpenIsReported()
{
    DesktopUrlOpener opener;
    QList<QUrl> failed;
    opener.setFailureHandler([&failed](const QUrl &url) { failed.append(url); });
    const QUrl page(QStringLiteral("https://developers.cloudflare.com/r2/"));

    Browser browser;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    opener.open(page);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(browser.opened, QList<QUrl>{page});
    QVERIFY(failed.isEmpty());

    // No browser at all (the offscreen desktop opens nothing).
    opener.open(page);
    QCOMPARE(failed, QList<QUrl>{page});
    QCOMPARE(UrlOpener::failureMessage(page),
             QStringLiteral("Could not open \u201Chttps://developers.cloudflare.com/r2/\u201D in a "
                            "web browser. Check that a default web browser is set up."));
    // A file is named, hidden characters shown, without its private folder.
    QCOMPARE(UrlOpener::failureMessage(QUrl::fromLocalFile(
                 QStringLiteral("/tmp/Cairnbox-QuickLook/media/9b2c/a\nb.xyz"))),
             QStringLiteral("No application is set up to open \u201Ca\\nb.xyz\u201D. Choose a "
                            "default application for this type of file in your desktop\u2019s "
                            "settings."));
}

QTEST_MAIN(TstUrlOpener)
#include "tst_urlopener.moc"
