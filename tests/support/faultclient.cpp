/*
 * Builds an R2Client with fixed credentials whose environment carries the server's loopback URL, a
 * constant 1.0 in place of a random factor source, and an empty wait callback.
 */
#include "support/faultclient.h"

#include "support/faultserver.h"

std::unique_ptr<R2Client> faultClient(const FaultServer &server, R2Client::PartSizes partSizes)
{
    RetryTiming noPauses{[] { return 1.0; },
                         [](std::chrono::milliseconds, std::stop_token) {
                         }};
    return std::make_unique<R2Client>(
        QStringLiteral("acct.r2.cloudflarestorage.com"),
        S3Credentials{QStringLiteral("AKID"), QStringLiteral("secret")},
        R2Client::Environment{server.url(), noPauses, {}}, partSizes);
}
