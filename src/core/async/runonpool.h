#pragma once

#include "core/async/iopool.h"

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

// The one bridge between worker threads and coroutines: runOnPool(work) runs `work` on the I/O
// pool and resumes the awaiting coroutine on its own thread (the GUI thread) with the value, or
// rethrows the original exception with its type intact.
//
//   auto listing = runOnPool([=] { return client->listObjects(...); });
//   const ObjectPage page = co_await listing;
//
// Always name the call first, as above: g++ 12 destroys the captures of a lambda written inside
// a co_await expression twice. Cancellation is the work's own business: pass a std::stop_token
// into it. runOnPool(pool, work) runs it on another pool (the keyring's thread).

namespace async_detail {

template <typename T> using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <typename T> struct PoolCall
{
    std::optional<Stored<T>> value;
    std::exception_ptr error;
    std::coroutine_handle<> waiter;
    bool abandoned = false; // the awaiting coroutine was destroyed; never resume it
};

template <typename T, typename F> class PoolAwaitable
{
public:
    PoolAwaitable(QThreadPool &pool, F work)
        : m_pool(&pool), m_work(std::move(work)), m_call(std::make_shared<PoolCall<T>>())
    {}
    PoolAwaitable(PoolAwaitable &&) noexcept = default;
    PoolAwaitable &operator=(PoolAwaitable &&) = delete;
    ~PoolAwaitable()
    {
        if (m_call)
            m_call->abandoned = true;
    }

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> waiter)
    {
        m_call->waiter = waiter;
        // A context object on the awaiting thread receives the queued resumption.
        auto *context = new QObject;
        m_pool->start([work = std::move(m_work), call = m_call, context]() mutable {
            try {
                if constexpr (std::is_void_v<T>) {
                    work();
                    call->value.emplace();
                } else {
                    call->value.emplace(work());
                }
            } catch (...) {
                call->error = std::current_exception();
            }
            QMetaObject::invokeMethod(
                context,
                [call, context] {
                    context->deleteLater();
                    if (!call->abandoned)
                        call->waiter.resume();
                },
                Qt::QueuedConnection);
        });
    }

    T await_resume()
    {
        if (m_call->error)
            std::rethrow_exception(m_call->error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*m_call->value);
    }

private:
    QThreadPool *m_pool;
    F m_work;
    std::shared_ptr<PoolCall<T>> m_call;
};

} // namespace async_detail

template <typename F, typename T = std::invoke_result_t<F &>>
QCoro::Task<T> runOnPool(QThreadPool &pool, F work)
{
    if constexpr (std::is_void_v<T>) {
        co_await async_detail::PoolAwaitable<T, F>(pool, std::move(work));
    } else {
        T result = co_await async_detail::PoolAwaitable<T, F>(pool, std::move(work));
        co_return result;
    }
}

template <typename F, typename T = std::invoke_result_t<F &>> QCoro::Task<T> runOnPool(F work)
{
    return runOnPool(ioPool(), std::move(work));
}
