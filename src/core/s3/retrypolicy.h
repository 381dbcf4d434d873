#pragma once

#include "core/s3/retrytiming.h"

#include <chrono>
#include <exception>
#include <stop_token>

// The retry rule around every network exchange of the R2 client: up to four attempts, pausing
// 1, 2 and 4 s (each times a random factor in [0.8, 1.2]) after transient failures. Stateless;
// runs on the caller's (worker) thread.
namespace RetryPolicy {

constexpr int kMaxAttempts = 4;
constexpr int kBasePauseMs = 1000;

// True when the failure is worth repeating: a dropped or timed-out connection, throttling, a
// server-side error. Cancellation, file errors and everything else are final.
bool isTransient(const std::exception_ptr &error);

// The pause before attempt `attempt + 1`, for a random factor r.
std::chrono::milliseconds pause(int attempt, double r);

template <typename Operation>
auto run(Operation &&operation, std::stop_token stop, const RetryTiming &timing)
    -> decltype(operation())
{
    for (int attempt = 1;; ++attempt) {
        try {
            return operation();
        } catch (...) {
            if (attempt == kMaxAttempts || !isTransient(std::current_exception()))
                throw;
        }
        timing.sleep(pause(attempt, timing.randomFactor()), stop);
    }
}

} // namespace RetryPolicy
