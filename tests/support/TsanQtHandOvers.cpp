// Linked into the test programs of ThreadSanitizer builds only.
//
// Qt Core is not built with the sanitizer, so hand-overs that happen inside it read to the
// sanitizer as two threads touching the same memory unordered:
// - a QRecursiveMutex locks and unlocks inside Qt Core (QMutex announces itself from its
//   inline code, QRecursiveMutex does not);
// - an event or a queued call is handed to the receiving thread through that thread's
//   posted-event list, under a lock of Qt's own;
// - Qt Gui hands parts of an image's work to Qt's thread pool and waits for them on a
//   QSemaphore, both inside Qt Core;
// - the text or bytes that two threads share are counted by an atomic that the program's code
//   counts down where it is inlined, but that Qt Core counts down and frees inside an assignment;
// - a thread pool's own threads are made and woken by whichever thread starts work on it;
// - Qt's other libraries guard what their own threads share with a QReadWriteLock, which locks
//   inside Qt Core (the audio output's list of devices, written on the sound library's thread);
// - the file dialogs' file-information thread, Qt's own, sends its results to the dialog as
//   queued signals, which Qt Core posts inside itself.
// Here the calls of these functions from the program and from Qt's other libraries go through
// a wrapper that tells the sanitizer of the hand-over (Qt Core's calls inside itself stay as
// they are). The receiving side of an event is the test application's notify
// (support/TsanEventHandOver.h).
#if defined(__SANITIZE_THREAD__)

#include "core/ThreadHandOver.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QObject>
#include <QReadWriteLock>
#include <QRecursiveMutex>
#include <QRunnable>
#include <QSemaphore>
#include <QString>
#include <QThread>
#include <QThreadPool>

#include <cstdint>
#include <functional>
#include <iterator>
#include <mutex>

#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

namespace {

template <typename Function>
Function QtCoreFunction(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Qt's posted-event list of a thread is Qt's own: Qt Core posts to it from its own threads too
// (a queued signal), and those posts are not seen here. The accesses that a post makes inside
// Qt Core go unchecked, so that only the hand-over stays.
class QtPostOnly {
public:
    QtPostOnly() { __tsan_ignore_thread_begin(); }
    ~QtPostOnly() { __tsan_ignore_thread_end(); }
    QtPostOnly(const QtPostOnly&) = delete;
    QtPostOnly& operator=(const QtPostOnly&) = delete;
};

// The key of a thread's posted-event list: its QThread.
void* EventListOf(const QObject* receiver) {
    return receiver ? static_cast<void*>(receiver->thread()) : nullptr;
}

} // namespace

bool QRecursiveMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT {
    using TryLock = bool (*)(QRecursiveMutex*, int);
    static const TryLock next = QtCoreFunction<TryLock>("_ZN15QRecursiveMutex7tryLockEi");
    const bool locked = next(this, timeout);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

void QRecursiveMutex::unlock() noexcept {
    using Unlock = void (*)(QRecursiveMutex*);
    static const Unlock next = QtCoreFunction<Unlock>("_ZN15QRecursiveMutex6unlockEv");
    __tsan_release(this);
    next(this);
}

void QCoreApplication::postEvent(QObject* receiver, QEvent* event, int priority) {
    using PostEvent = void (*)(QObject*, QEvent*, int);
    static const PostEvent next = QtCoreFunction<PostEvent>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    // Posting takes the list's lock, as delivering does: what was posted or delivered on it
    // before comes first.
    if (void* key = EventListOf(receiver)) {
        __tsan_acquire(key);
        __tsan_release(key);
    }
    QtPostOnly post;
    next(receiver, event, priority);
}

namespace {

// A queued call as Qt Core holds it: the call it wraps runs and ends after an announced
// hand-over, whichever thread drops the last reference (Qt counts them inside Qt Core).
class HandedOverCall : public QtPrivate::QSlotObjectBase {
public:
    explicit HandedOverCall(QtPrivate::QSlotObjectBase* call) : QSlotObjectBase(&Impl), m_call(call) {}

private:
    static void Impl(int which, QSlotObjectBase* self, QObject* receiver, void** args, bool* ret) {
        auto* wrapper = static_cast<HandedOverCall*>(self);
        switch (which) {
        case Destroy:
            __tsan_acquire(wrapper);
            wrapper->m_call->destroyIfLastRef();
            delete wrapper;
            break;
        case Call:
            __tsan_acquire(wrapper);
            wrapper->m_call->call(receiver, args);
            __tsan_release(wrapper);
            break;
        case Compare:
            *ret = wrapper->m_call->compare(args);
            break;
        }
    }

    QtPrivate::QSlotObjectBase* m_call;
};

} // namespace

bool QMetaObject::invokeMethodImpl(QObject* object, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type,
                                   void* ret) {
    using Invoke = bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*);
    static const Invoke next = QtCoreFunction<Invoke>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    auto* call = new HandedOverCall(slot);
    __tsan_release(call);
    void* key = EventListOf(object);
    if (key) {
        __tsan_acquire(key);
        __tsan_release(key);
    }
    // A direct call runs the program's code inside: that is checked.
    const bool queued = type == Qt::QueuedConnection || type == Qt::BlockingQueuedConnection ||
                        (type == Qt::AutoConnection && key && key != QThread::currentThread());
    if (!queued)
        return next(object, call, type, ret);
    QtPostOnly post;
    return next(object, call, type, ret);
}

namespace {

// A pool's threads and their wait conditions are shared by every thread that starts work on
// it, under the pool's lock inside Qt Core: each start takes over what the starts before it
// left there (a pool thread one start made, which the next one wakes). A start that waits for
// that lock must take it only after the start before has left, so the starts take a lock the
// sanitizer sees as well (one of a few, chosen by the pool).
class PoolStart {
public:
    explicit PoolStart(QThreadPool* pool) : m_lock(LockOf(pool)) {}

private:
    static std::mutex& LockOf(const QThreadPool* pool) {
        static std::mutex locks[16];
        return locks[(reinterpret_cast<std::uintptr_t>(pool) / alignof(QThreadPool)) % std::size(locks)];
    }

    std::lock_guard<std::mutex> m_lock;
};

} // namespace

bool QThreadPool::tryStart(QRunnable* runnable) {
    using TryStart = bool (*)(QThreadPool*, QRunnable*);
    static const TryStart next = QtCoreFunction<TryStart>("_ZN11QThreadPool8tryStartEP9QRunnable");
    PoolStart order(this);
    return next(this, runnable);
}

void QThreadPool::start(QRunnable* runnable, int priority) {
    using Start = void (*)(QThreadPool*, QRunnable*, int);
    static const Start next = QtCoreFunction<Start>("_ZN11QThreadPool5startEP9QRunnablei");
    PoolStart order(this);
    next(this, runnable, priority);
}

void QThreadPool::start(std::function<void()> functionToRun, int priority) {
    using Start = void (*)(QThreadPool*, std::function<void()>, int);
    static const Start next = QtCoreFunction<Start>("_ZN11QThreadPool5startESt8functionIFvvEEi");
    PoolStart order(this);
    // Qt moves the task inside Qt Core: the pool thread cannot read a key out of it before it
    // has taken the hand-over, so all such starts share one.
    static char started;
    std::function<void()> run = [task = std::move(functionToRun)] {
        PoolThreadIdleEnd();
        __tsan_acquire(&started);
        task();
        PoolThreadIdleBegin();
    };
    __tsan_release(&started);
    next(this, std::move(run), priority);
}

void QSemaphore::release(int n) {
    using Release = void (*)(QSemaphore*, int);
    static const Release next = QtCoreFunction<Release>("_ZN10QSemaphore7releaseEi");
    __tsan_release(this);
    next(this, n);
}

void QSemaphore::acquire(int n) {
    using Acquire = void (*)(QSemaphore*, int);
    static const Acquire next = QtCoreFunction<Acquire>("_ZN10QSemaphore7acquireEi");
    next(this, n);
    __tsan_acquire(this);
}

bool QSemaphore::tryAcquire(int n) {
    using TryAcquire = bool (*)(QSemaphore*, int);
    static const TryAcquire next = QtCoreFunction<TryAcquire>("_ZN10QSemaphore10tryAcquireEi");
    const bool acquired = next(this, n);
    if (acquired)
        __tsan_acquire(this);
    return acquired;
}

bool QSemaphore::tryAcquire(int n, int timeout) {
    using TryAcquire = bool (*)(QSemaphore*, int, int);
    static const TryAcquire next = QtCoreFunction<TryAcquire>("_ZN10QSemaphore10tryAcquireEii");
    const bool acquired = next(this, n, timeout);
    if (acquired)
        __tsan_acquire(this);
    return acquired;
}

namespace {

// A lock that was taken takes the hand-over of those who held it before.
bool TakenOver(bool locked, const void* lock) {
    if (locked)
        __tsan_acquire(const_cast<void*>(lock));
    return locked;
}

using RwLock = void (*)(QReadWriteLock*);
using RwTryLock = bool (*)(QReadWriteLock*);
using RwTryLockFor = bool (*)(QReadWriteLock*, int);

} // namespace

void QReadWriteLock::lockForRead() {
    static const RwLock next = QtCoreFunction<RwLock>("_ZN14QReadWriteLock11lockForReadEv");
    next(this);
    TakenOver(true, this);
}

void QReadWriteLock::lockForWrite() {
    static const RwLock next = QtCoreFunction<RwLock>("_ZN14QReadWriteLock12lockForWriteEv");
    next(this);
    TakenOver(true, this);
}

bool QReadWriteLock::tryLockForRead() {
    static const RwTryLock next = QtCoreFunction<RwTryLock>("_ZN14QReadWriteLock14tryLockForReadEv");
    return TakenOver(next(this), this);
}

bool QReadWriteLock::tryLockForRead(int timeout) {
    static const RwTryLockFor next = QtCoreFunction<RwTryLockFor>("_ZN14QReadWriteLock14tryLockForReadEi");
    return TakenOver(next(this, timeout), this);
}

bool QReadWriteLock::tryLockForWrite() {
    static const RwTryLock next = QtCoreFunction<RwTryLock>("_ZN14QReadWriteLock15tryLockForWriteEv");
    return TakenOver(next(this), this);
}

bool QReadWriteLock::tryLockForWrite(int timeout) {
    static const RwTryLockFor next = QtCoreFunction<RwTryLockFor>("_ZN14QReadWriteLock15tryLockForWriteEi");
    return TakenOver(next(this, timeout), this);
}

// A reader's unlock orders it before the readers after it as well: more order than the lock
// gives, never less.
void QReadWriteLock::unlock() {
    static const RwLock next = QtCoreFunction<RwLock>("_ZN14QReadWriteLock6unlockEv");
    __tsan_release(this);
    next(this);
}

void QMetaObject::activate(QObject* sender, const QMetaObject* meta, int localSignalIndex, void** argv) {
    using Activate = void (*)(QObject*, const QMetaObject*, int, void**);
    static const Activate next = QtCoreFunction<Activate>("_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
    // Qt's file-information thread, whose signals only Qt's file model receives, on the thread
    // of the gatherer object. Null where Qt Gui is not loaded.
    static const void* const gatherer = dlsym(RTLD_DEFAULT, "_ZN17QFileInfoGatherer16staticMetaObjectE");
    if (!gatherer || meta != gatherer || sender->thread() == QThread::currentThread())
        return next(sender, meta, localSignalIndex, argv);
    if (void* key = EventListOf(sender)) {
        __tsan_acquire(key);
        __tsan_release(key);
    }
    QtPostOnly post;
    next(sender, meta, localSignalIndex, argv);
}

QByteArray& QByteArray::operator=(const QByteArray& other) noexcept {
    using Assign = QByteArray& (*)(QByteArray*, const QByteArray&);
    static const Assign next = QtCoreFunction<Assign>("_ZN10QByteArrayaSERKS_");
    if (const void* shared = data_ptr().d_ptr())
        __tsan_acquire(const_cast<void*>(shared));
    return next(this, other);
}

QString& QString::operator=(const QString& other) noexcept {
    using Assign = QString& (*)(QString*, const QString&);
    static const Assign next = QtCoreFunction<Assign>("_ZN7QStringaSERKS_");
    if (const void* shared = data_ptr().d_ptr())
        __tsan_acquire(const_cast<void*>(shared));
    return next(this, other);
}

namespace testsupport {

void TakeEventHandOver() {
    __tsan_acquire(QThread::currentThread());
}

void GiveEventHandOverBack() {
    __tsan_release(QThread::currentThread());
}

} // namespace testsupport

#endif
