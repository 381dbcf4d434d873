#pragma once

#include "core/net/httprequest.h"
#include "core/net/httptransport.h"
#include "core/s3/bucket.h"
#include "core/s3/completemultipartdocument.h"
#include "core/s3/objecthead.h"
#include "core/s3/objectpage.h"
#include "core/s3/queryitem.h"
#include "core/s3/retrytiming.h"
#include "core/s3/s3credentials.h"
#include "core/s3/sigv4signer.h"
#include "core/s3/uploadsource.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stop_token>

class DownloadFolder;
class XmlNode;

// The client of one R2 S3 endpoint with one key pair. Every operation is synchronous, throws on
// failure (S3Error, NetworkError, FileError, CancelledError; RenameError for renames), takes a
// stop token, and runs only on the I/O pool; one client serves any number of operations at once.
// It keeps its own connections alive between operations and no other state.
class R2Client
{
public:
    // (bytes so far, expected total) of a transfer, called on the worker thread.
    using Progress = HttpTransport::Progress;

    // What a download does when its destination is taken.
    enum class ExistingFilePolicy {
        keepBoth, // the existing item stays; the download takes the first free numbered name
        replace,  // the existing item is removed first
    };

    // The sizes of transfers in parts. The standard ones are the service's; tests pass smaller
    // ones, since a real server refuses parts under 5 MiB and multi-gigabyte fixtures are slow.
    struct PartSizes
    {
        qint64 uploadPart = 104857600;       // 100 MiB
        qint64 singleCopyLimit = 5368709120; // 5 GiB: larger objects are copied in parts
        qint64 copyPart = 1073741824;        // 1 GiB
    };

    // Where requests go and how they wait. The standard one sends to the host over HTTPS, unless
    // the test seam names a loopback endpoint; tests also pass their own pauses and time-outs.
    struct Environment
    {
        std::optional<QUrl> endpoint; // requests go here, signed for its host and port
        RetryTiming retryTiming;
        HttpTransport::Timeouts timeouts;
        static Environment standard();
    };

    // `host` is the endpoint host (R2Jurisdiction::host).
    R2Client(QString host, S3Credentials credentials,
             Environment environment = Environment::standard());
    R2Client(QString host, S3Credentials credentials, Environment environment, PartSizes partSizes);
    ~R2Client();
    R2Client(const R2Client &) = delete;
    R2Client &operator=(const R2Client &) = delete;

    const QString &host() const { return m_host; }

    // The most keys one listing page holds.
    static constexpr int kMaxKeysPerPage = 1000;
    // The largest object R2 stores (5 GiB less than 5 TiB) and the most parts of an upload.
    static constexpr qint64 kMaxObjectBytes = 5497558138880 - 5368709120;
    static constexpr int kMaxParts = 10000;
    // The part size of an upload of `fileSize` bytes in parts: `standardPart` while the file
    // fits in kMaxParts of it, else the smallest whole MiB that fits it in kMaxParts.
    static qint64 uploadPartSize(qint64 fileSize, qint64 standardPart);

    QList<Bucket> listBuckets(std::stop_token stop = {}) const;
    ObjectPage listObjects(const QString &bucket, const QString &prefix,
                           const std::optional<QString> &delimiter,
                           const std::optional<QString> &continuationToken, int maxKeys,
                           std::stop_token stop = {}) const;
    // Every object below `prefix` at any depth, in listing order, `pageSize` keys to a request,
    // page after page until nextPageToken() ends it. The folder's own marker is left out, as in
    // any listing of it, and so is a listed key that is not below `prefix`.
    QList<S3Object> listEverything(const QString &bucket, const QString &prefix, int pageSize,
                                   std::stop_token stop = {}) const;

    // The object's metadata without its content. A failing status is always badResponse() with
    // that status (a HEAD reply has no error document), so a missing object gives 404.
    ObjectHead headObject(const QString &bucket, const QString &key,
                          std::stop_token stop = {}) const;
    // Whether the key is taken: false only for a 404, every other failure is thrown.
    bool objectExists(const QString &bucket, const QString &key, std::stop_token stop = {}) const;

    // `locationHint` is the raw hint ("wnam", ...); absent or empty lets the server choose.
    void createBucket(const QString &name, const std::optional<QString> &locationHint,
                      std::stop_token stop = {}) const;
    // Deletes the bucket; the server refuses one that still holds objects.
    void deleteBucket(const QString &name, std::stop_token stop = {}) const;
    // The location the server reports; absent when its reply is not readable.
    std::optional<QString> bucketLocation(const QString &name, std::stop_token stop = {}) const;

    // Stores the zero-byte marker of the folder `prefix` ("/" is appended when missing).
    void createFolder(const QString &bucket, const QString &prefix,
                      std::stop_token stop = {}) const;
    void deleteObject(const QString &bucket, const QString &key, std::stop_token stop = {}) const;
    // Deletes the keys 1000 to a request, one request after the other; the first failing batch
    // ends it (S3Error::partialDelete when the server lists keys it kept), earlier batches stand.
    // A key that XML cannot carry is deleted in a request of its own, in its place among the keys.
    void deleteObjects(const QString &bucket, const QStringList &keys,
                       std::stop_token stop = {}) const;
    // One item of a deletion: an object, or a folder ("a/b/") with everything below it.
    struct DeletionItem
    {
        QString key;
        bool isFolder = false;
    };
    // Deletes the items through deleteObjects(), their keys item by item in the items' order: a
    // file's key; a folder's keys below it in listing order, then its own key. So a failing batch
    // leaves the later items whole. Every key is listed before anything is deleted, so a failed
    // listing leaves everything in place.
    void deleteItems(const QString &bucket, const QList<DeletionItem> &items,
                     std::stop_token stop = {}) const;

    // Renames an object: copies it to `newKey`, then deletes the original. Fails with
    // RenameError when the new key is taken (nothing is copied), when the copy fails (the new
    // key is deleted again, since a copy that failed may still have been made on the server) or
    // when the original stays. A cancelled copy is cleaned up the same way before CancelledError.
    void renameObject(const QString &bucket, const QString &key, const QString &newKey,
                      std::optional<qint64> size, std::stop_token stop = {}) const;
    // Renames the folder `prefix` ("a/b/") to `newPrefix`: copies every object below it, then
    // its marker (with its bytes; an empty one is created instead when the marker is empty or
    // missing, and for a folder that holds nothing; a marker whose head gives no size fails the
    // rename before anything is copied), then deletes the originals. A failed copy
    // deletes every new key it wrote or tried to, the failing one included. RenameError and
    // cancels as renameObject().
    void renameFolder(const QString &bucket, const QString &prefix, const QString &newPrefix,
                      std::stop_token stop = {}) const;

    // Copies an object on the server, in one request up to 5 GiB and in parts above. Without a
    // size the source's head gives it (a head without one is an unparsable reply). A failed copy
    // in parts is aborted before it is reported.
    void copyObject(const QString &fromBucket, const QString &fromKey, const QString &toBucket,
                    const QString &toKey, std::optional<qint64> size,
                    std::stop_token stop = {}) const;

    // Uploads the file in one request when its size is at most `multipartThreshold`, else in
    // parts. The body is streamed from disk. A failed upload in parts is aborted on the server
    // before the failure is reported, also when it was cancelled. A file that cannot be read (a
    // folder, a FIFO) is a FileError, and nothing is sent; so is a top that is no longer what
    // the walk found (`source.walked`). The file is opened once, checked to be a regular file
    // and read from that descriptor, every part of it. A file written to while it is read (its
    // size, modification or change time differ when its last byte has been read) fails with a
    // FileError before the server has all of it, so no mixed object is ever stored. A file
    // larger than kMaxObjectBytes is a FileError before any request.
    void upload(const UploadSource &source, const QString &bucket, const QString &key,
                const std::optional<QString> &contentType, qint64 multipartThreshold,
                const Progress &progress = {}, std::stop_token stop = {}) const;

    // Downloads the object to `destination` (creating its folders) and returns where the file
    // now lies. The body is written to a private (0600) temporary file in the destination's
    // folder, so nothing appears at the destination unless the whole reply arrived; the
    // temporary file is removed on every path. A keepBoth download gets the user's usual file
    // mode; a replaced file (a preview copy) keeps 0600. A destination holding U+0000 is refused
    // before anything is sent. The download is whole only when every byte came: as many as the
    // reply's Content-Length, or without one as many as `expectedSize` (the size the listing or
    // the head gave); otherwise it fails with a NetworkError naming the file.
    QString download(const QString &bucket, const QString &key, const QString &destination,
                     ExistingFilePolicy policy, const Progress &progress = {},
                     std::stop_token stop = {},
                     std::optional<qint64> expectedSize = std::nullopt) const;
    // The same to `relativePath` below a download folder, whose folders are made and entered by
    // descriptor (see DownloadFolder) before the body is fetched.
    QString download(const QString &bucket, const QString &key, DownloadFolder &folder,
                     const QString &relativePath, ExistingFilePolicy policy,
                     const Progress &progress = {}, std::stop_token stop = {},
                     std::optional<qint64> expectedSize = std::nullopt) const;

    // A pre-signed GET link; sends nothing. Absent when no valid URL results.
    std::optional<QUrl> presignedURL(const QString &bucket, const QString &key,
                                     qint64 expires) const;

private:
    struct SignedRequest
    {
        HttpRequest http;
    };

    SignedRequest makeRequest(const QByteArray &method, const QString &path,
                              const QueryItems &queryItems = {}, const HeaderMap &headers = {},
                              const QByteArray &body = {},
                              const std::optional<QString> &payloadHash = {}) const;
    // One exchange with no retry and no status check.
    HttpResponse perform(const SignedRequest &request, std::stop_token stop,
                         const HttpTransport::Options &options = {}) const;
    // One exchange; a status outside 200 to 299 is an S3Error.
    HttpResponse performChecked(const SignedRequest &request, std::stop_token stop,
                                const HttpTransport::Options &options = {}) const;
    // performChecked() under the retry policy.
    HttpResponse send(const SignedRequest &request, std::stop_token stop,
                      const HttpTransport::Options &options = {}) const;
    // send() for a request that succeeded only when its reply carries one of the result
    // documents `rootNames` (S3Error::resultDocument); returns its root. The document is read
    // inside the retry, so an Error document in a 200 is repeated as its code says.
    std::shared_ptr<const XmlNode> sendForResult(const SignedRequest &request,
                                                 std::initializer_list<QStringView> rootNames,
                                                 std::stop_token stop) const;

    // "/bucket" and "/bucket/key". A bucket name that is not one path segment (empty, "." or
    // "..", or holding a slash) is S3Error::invalidURL(): a name from a listing or a saved
    // favorite must never spell another bucket's object.
    static QString bucketPath(const QString &bucket);
    static QString objectPath(const QString &bucket, const QString &key);
    // The object's head; none when the server answers 404.
    std::optional<ObjectHead> findObject(const QString &bucket, const QString &key,
                                         std::stop_token stop) const;
    // Deletes the keys a failed rename wrote, whatever the caller's stop token says: they are
    // its own leftovers. Never throws; says whether all are gone.
    bool removeLeftovers(const QString &bucket, const QStringList &keys) const noexcept;

    void multipartUpload(const FileRange &file, const QString &bucket, const QString &key,
                         const std::optional<QString> &contentType, const Progress &progress,
                         std::stop_token stop) const;
    // Sends one part: its query items (part number and upload ID) and the byte range it holds.
    // Returns the part's ETag.
    using PartSender =
        std::function<QString(const QueryItems &partQuery, qint64 offset, qint64 length)>;
    // The protocol of an upload in parts, shared by uploads and copies: creates the upload with
    // these headers (its content type, or what a copy carries over), sends `size` bytes
    // `partSize` at a time through sendPart, one part after the other, and completes it. Any
    // failure, a cancel included, aborts the upload on the server before it is rethrown.
    void sendInParts(const QString &bucket, const QString &key, const HeaderMap &headers,
                     qint64 size, qint64 partSize, const PartSender &sendPart,
                     std::stop_token stop) const;
    // Starts an upload in parts and returns its upload ID.
    QString createMultipart(const QString &bucket, const QString &key, const HeaderMap &headers,
                            std::stop_token stop) const;
    void completeMultipart(const QString &bucket, const QString &key, const QString &uploadID,
                           const QList<CompletedPart> &parts, std::stop_token stop) const;
    // Asks the server to discard the parts sent so far. Never throws and takes no stop token:
    // it runs after a failure or a cancel, and must still reach the server then.
    void abortMultipart(const QString &bucket, const QString &key,
                        const QString &uploadID) const noexcept;
    // `head` is the source's: a copy in parts gets its content headers and user metadata from
    // the request that starts it, not from the source.
    void multipartCopy(const QString &copySource, const ObjectHead &head, const QString &toBucket,
                       const QString &toKey, qint64 size, std::stop_token stop) const;

    QString m_host;
    SigV4Signer m_signer;
    std::optional<QUrl> m_endpoint;
    RetryTiming m_retryTiming;
    PartSizes m_partSizes;
    std::unique_ptr<HttpTransport> m_transport;
};
