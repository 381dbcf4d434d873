#pragma once

#include "core/s3/r2client.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

// Seeds the plain moto server directly over HTTP, independent of the client under test: buckets
// and objects to list, read back or delete.
class MotoFixture
{
public:
    MotoFixture();
    ~MotoFixture();

    QUrl url() const { return m_url; }
    // A client of the code under test, pointed at moto, with pauses that take no time.
    std::unique_ptr<R2Client> client() const;
    // The same with smaller transfers in parts.
    std::unique_ptr<R2Client> client(R2Client::PartSizes partSizes) const;

    void createBucket(const QString &bucket);
    void putObject(const QString &bucket, const QString &key, const QByteArray &data = {});
    // Through a browser-form upload, the key in the form: moto's routes match no line feed in a
    // path, so only this way stores a key holding one.
    void postObject(const QString &bucket, const QString &key, const QByteArray &data);
    // Many keys at once, over several connections.
    void putObjects(const QString &bucket, const QStringList &keys);
    QByteArray getObject(const QString &bucket, const QString &key);
    // The keys of the bucket's multipart uploads that were neither completed nor aborted.
    QStringList multipartUploads(const QString &bucket);

private:
    class Connection;
    QUrl m_url;
    std::unique_ptr<Connection> m_connection;
};
