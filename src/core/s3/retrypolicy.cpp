/*
 * Judges whether a failure is worth another attempt and computes the wait before it. The retry
 * loop passes in the captured exception, whose type is recovered by rethrowing it; a type not
 * handled here counts as final.
 */
#include "core/s3/retrypolicy.h"

#include "core/error.h"
#include "core/net/networkerror.h"
#include "core/s3/s3error.h"

#include <QStringList>

#include <cmath>

namespace RetryPolicy {

namespace {

bool isTransientStatus(int status)
{
    return status == 429 || status >= 500;
}

bool isTransientCode(const QString &code)
{
    static const QStringList codes = {QStringLiteral("InternalError"),
                                      QStringLiteral("ServiceUnavailable"),
                                      QStringLiteral("SlowDown"), QStringLiteral("RequestTimeout")};
    return codes.contains(code);
}

} // namespace

bool isTransient(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CancelledError &) {
        return false;
    } catch (const NetworkError &e) {
        return e.isTransient();
    } catch (const S3Error &e) {
        switch (e.kind()) {
        case S3Error::Kind::Service:
            // Either sign is enough: a RequestTimeout code is retried even under status 400, and a
            // 503 whatever its code.
            return isTransientStatus(e.httpStatus()) || isTransientCode(e.code());
        case S3Error::Kind::BadResponse:
            return isTransientStatus(e.httpStatus());
        default:
            return false;
        }
    } catch (...) {
        return false;
    }
}

std::chrono::milliseconds pause(int attempt, double r)
{
    // Attempts count from 1 and the base doubles each time: attempt 3 with r = 1.2 gives 1000 * 4
    // * 1.2 = 4800 ms.
    const double ms = std::ldexp(double(kBasePauseMs), attempt - 1) * r;
    return std::chrono::milliseconds(qint64(std::trunc(ms)));
}

} // namespace RetryPolicy
