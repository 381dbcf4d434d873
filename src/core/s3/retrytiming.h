#pragma once

#include <chrono>
#include <functional>
#include <stop_token>

// How the retry policy pauses: the random factor and the sleep. The system's is real; tests pass
// their own so a retry takes no time and its pauses can be read back.
struct RetryTiming
{
    // A factor drawn uniformly from [0.8, 1.2], both ends included.
    std::function<double()> randomFactor;
    // Sleeps for the given time; throws CancelledError at once when the token fires.
    std::function<void(std::chrono::milliseconds, std::stop_token)> sleep;

    static RetryTiming system();
};
