#include "core/ghostscript/SideBySide.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::atomic<int> chosenWidth{0};

} // namespace

// Each run is a child forked from this process. The C library's allocator is ready for a fork
// while other threads allocate; AddressSanitizer's is not (a child forked while a sibling
// thread refills its cache waits on that lock for ever), so the sanitizer build keeps to one
// run at a time unless a caller chose otherwise.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kForkWhileOthersAllocate = false;
#else
constexpr bool kForkWhileOthersAllocate = true;
#endif

int runsAtOnce()
{
    const int chosen = chosenWidth.load();
    if (chosen > 0)
        return chosen;
    return kForkWhileOthersAllocate ? std::max(1, QThread::idealThreadCount()) : 1;
}

void setRunsAtOnce(int n)
{
    chosenWidth.store(std::max(0, n));
}

void runSideBySide(int count, const std::function<void(int i)>& task,
                   const std::function<void(int i)>& finished,
                   const std::function<void()>& alongside)
{
    std::exception_ptr firstError;
    std::mutex mutex; // guards firstError and done
    const auto runAlongside = [&] {
        if (!alongside)
            return;
        std::exception_ptr error;
        try {
            alongside();
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard<std::mutex> lock(mutex);
        if (error && !firstError)
            firstError = error;
    };
    if (count <= 0) {
        runAlongside();
        if (firstError)
            std::rethrow_exception(firstError);
        return;
    }
    const int width = std::min(runsAtOnce(), count);
    // Where a child may not be forked while another thread allocates, `alongside` (which
    // allocates) ends before the first task starts.
    if (width == 1 || !kForkWhileOthersAllocate)
        runAlongside();
    if (width == 1) {
        for (int i = 0; i < count; ++i) {
            try {
                task(i);
            } catch (...) {
                if (!firstError)
                    firstError = std::current_exception();
            }
            if (finished)
                finished(i);
        }
        if (firstError)
            std::rethrow_exception(firstError);
        return;
    }

    std::condition_variable ended;
    std::deque<int> done; // tasks that ended, not yet handed to `finished`
    std::atomic<int> next{0};
    const auto worker = [&] {
        for (int i = next++; i < count; i = next++) {
            std::exception_ptr error;
            try {
                task(i);
            } catch (...) {
                error = std::current_exception();
            }
            const std::lock_guard<std::mutex> lock(mutex);
            if (error && !firstError)
                firstError = error;
            done.push_back(i);
            ended.notify_one();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(size_t(width));
    for (int t = 0; t < width; ++t)
        threads.emplace_back(worker);
    if (kForkWhileOthersAllocate)
        runAlongside();
    for (int handed = 0; handed < count; ++handed) {
        int i = 0;
        {
            std::unique_lock<std::mutex> lock(mutex);
            ended.wait(lock, [&] { return !done.empty(); });
            i = done.front();
            done.pop_front();
        }
        if (finished) {
            try {
                finished(i);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(mutex);
                if (!firstError)
                    firstError = std::current_exception();
            }
        }
    }
    for (auto& t : threads)
        t.join();
    if (firstError)
        std::rethrow_exception(firstError);
}
