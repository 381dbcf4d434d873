#include "core/s3/retrytiming.h"

#include "core/error.h"

#include <condition_variable>
#include <mutex>
#include <random>

#include <time.h>

namespace {

double drawFactor()
{
    thread_local std::mt19937_64 engine{std::random_device{}()};
    // 53 random bits scaled onto the closed range, so 1.2 itself can come up.
    constexpr quint64 kMax = (quint64(1) << 53) - 1;
    const quint64 bits = engine() >> 11;
    return 0.8 + 0.4 * (double(bits) / double(kMax));
}

// CLOCK_BOOTTIME keeps counting while the machine is suspended, unlike steady_clock.
std::chrono::nanoseconds sinceBoot()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

void sleepUnlessStopped(std::chrono::milliseconds duration, std::stop_token stop)
{
    // Waits in short slices against the boot-time deadline, so a pause that spans a suspend ends
    // when its time has passed on the wall, not that much later.
    constexpr std::chrono::nanoseconds kSlice = std::chrono::milliseconds(250);
    const std::chrono::nanoseconds deadline = sinceBoot() + duration;
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    for (std::chrono::nanoseconds left = duration; left.count() > 0 && !stop.stop_requested();
         left = deadline - sinceBoot()) {
        wake.wait_for(lock, stop, std::min(left, kSlice), [] { return false; });
    }
    if (stop.stop_requested())
        throw CancelledError();
}

} // namespace

RetryTiming RetryTiming::system()
{
    return {drawFactor, sleepUnlessStopped};
}
