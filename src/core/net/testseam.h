#pragma once

#include <QUrl>

#include <optional>

// The one place where tests redirect traffic. Each seam is an environment variable holding a
// base URL; it counts only when it points at this machine (127.0.0.1, ::1 or localhost, with a
// port, over http or https), so it can never send a user's traffic anywhere else.
namespace TestSeam {

// CAIRNBOX_S3_ENDPOINT, e.g. http://127.0.0.1:9000: every R2 client talks to it.
std::optional<QUrl> s3Endpoint();
// CAIRNBOX_CLOUDFLARE_API, e.g. http://127.0.0.1:9100/client/v4: replaces the Cloudflare API base.
std::optional<QUrl> cloudflareAPI();

// The loopback check itself, for a given value.
std::optional<QUrl> loopbackURL(const QString &value);

} // namespace TestSeam
