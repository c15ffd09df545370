#pragma once

#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

// Runs work(k) for every k below `count` on the calling thread and up to
// maxThreads - 1 helper threads, each taking the next k in turn, and returns
// when all are done. The first failure is thrown again here, after the
// others have stopped taking new work. For short bursts of work on a large
// folder: threads are started per call.
template <typename TWork>
void runShared(size_t count, int maxThreads, const TWork& work) {
    const auto threads = std::min(count, size_t(std::clamp(QThread::idealThreadCount(), 1, std::max(maxThreads, 1))));
    std::atomic<size_t> next{0};
    std::vector<std::exception_ptr> failures(threads > 0 ? threads : 1);
    const auto take = [&](size_t worker) {
        try {
            for (size_t k = next++; k < count; k = next++) {
                work(k);
            }
        } catch (...) {
            failures[worker] = std::current_exception();
            next = count;
        }
    };
    std::vector<std::thread> helpers;
    for (size_t worker = 1; worker < threads; ++worker) {
        helpers.emplace_back(take, worker);
    }
    take(0);
    for (std::thread& helper : helpers) {
        helper.join();
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
}
