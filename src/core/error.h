#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Base of every error the application can show: it carries the user-facing text.
// Each area derives its own type (S3Error, NetworkError, FileError, ...); the UI catches this
// base at its edge and shows text() in the one place the area reports to.
class CairnboxError : public std::exception
{
public:
    explicit CairnboxError(QString text) : m_text(std::move(text)), m_utf8(m_text.toUtf8()) {}

    const QString &text() const { return m_text; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};

// The operation was cancelled by its caller. Never shown to the user.
class CancelledError : public CairnboxError
{
public:
    CancelledError() : CairnboxError(QStringLiteral("The operation was cancelled.")) {}
};

// A local file could not be read, written, created or moved.
class FileError : public CairnboxError
{
public:
    using CairnboxError::CairnboxError;
};

// The text a user sees for a caught failure: a CairnboxError's own text, else the exception's
// what(), else (a thrown value of no exception type) a general sentence. Any thread.
QString errorText(const std::exception &error);
QString errorText(const std::exception_ptr &error);

// A text from outside (a server's code, message or key) as the application shows it: at most
// kMaxOutsideTextChars characters, a longer one cut there and ended with "…". A reply may hold
// 64 MiB, and a label lays out an unbroken million characters for seconds. Any thread.
inline constexpr qsizetype kMaxOutsideTextChars = 2000;
QString outsideText(QString text);

// What the system says about an errno value ("No space left on device"). Any thread.
QString systemErrorText(int error);
