#include "core/async/iopool.h"

#include <QThreadPool>

QThreadPool &ioPool()
{
    // Every worker mostly waits on sockets or disks; threads are cheap next to a stalled listing.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(64);
        p->setExpiryTimeout(30000);
        return p;
    }();
    return *pool;
}

QThreadPool &keyringThread()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(30000);
        return p;
    }();
    return *pool;
}
