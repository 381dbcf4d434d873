#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class UrlOpener;
class Windows;

// The content of the "About Cairnbox" window: the icon, name, version and build, what the
// application is and how it treats the user's data, "Cairnbox Help", a link to the R2
// documentation and the trademark note. GUI thread.
class AboutView : public QWidget
{
    Q_OBJECT
public:
    AboutView(Windows *windows, UrlOpener *urls, QWidget *parent = nullptr);

    // "Version " + the project version + " (" + the build number + ")".
    static QString versionText();

    QLabel *versionLabel() const { return m_version; }
    QPushButton *helpButton() const { return m_help; }
    QPushButton *docsButton() const { return m_docs; }

private:
    QLabel *m_version;
    QPushButton *m_help;
    QPushButton *m_docs;
};
