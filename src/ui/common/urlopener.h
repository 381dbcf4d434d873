#pragma once

class QUrl;

// Opens web addresses in the user's browser. The application's hands them to the desktop; tests
// record them instead of launching a browser. GUI thread.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    virtual void open(const QUrl &url) = 0;
};

class DesktopUrlOpener final : public UrlOpener
{
public:
    void open(const QUrl &url) override;
};
