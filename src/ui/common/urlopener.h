#pragma once

#include <QString>

#include <functional>

class QUrl;

// Opens web addresses in the user's browser and local files in the application set up for their
// type. The application's hands them to the desktop; tests record them instead of launching
// anything. An address the desktop could not open goes to the failure handler (the application's
// alert). GUI thread.
class UrlOpener
{
public:
    using FailureHandler = std::function<void(const QUrl &url)>;

    virtual ~UrlOpener() = default;
    virtual void open(const QUrl &url) = 0;

    void setFailureHandler(FailureHandler handler) { m_failed = std::move(handler); }
    // What the user is told about `url`: for a file, that no application opens it, by its name.
    static QString failureMessage(const QUrl &url);

protected:
    void reportFailure(const QUrl &url) const;

private:
    FailureHandler m_failed;
};

class DesktopUrlOpener final : public UrlOpener
{
public:
    void open(const QUrl &url) override;
};
