#include "core/s3/retrytiming.h"

#include "core/error.h"

#include <condition_variable>
#include <mutex>
#include <random>

namespace {

double drawFactor()
{
    thread_local std::mt19937_64 engine{std::random_device{}()};
    // 53 random bits scaled onto the closed range, so 1.2 itself can come up.
    constexpr quint64 kMax = (quint64(1) << 53) - 1;
    const quint64 bits = engine() >> 11;
    return 0.8 + 0.4 * (double(bits) / double(kMax));
}

void sleepUnlessStopped(std::chrono::milliseconds duration, std::stop_token stop)
{
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    wake.wait_for(lock, stop, duration, [] { return false; });
    if (stop.stop_requested())
        throw CancelledError();
}

} // namespace

RetryTiming RetryTiming::system()
{
    return {drawFactor, sleepUnlessStopped};
}
