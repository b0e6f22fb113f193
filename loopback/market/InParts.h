#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace peers {

// Runs `work(part, first, end)` on `parts` threads at once, part p over the p-th of as many
// consecutive ranges splitting [0, count), and returns when every part is done: the model's long
// passes over the whole market, which would otherwise hold the server's one thread for seconds.
template <class Work> void inParts(size_t count, size_t parts, const Work &work) {
    size_t per = (count + parts - 1) / std::max<size_t>(parts, 1);
    std::vector<std::jthread> workers;
    for (size_t part = 0; part < parts; ++part) {
        size_t first = std::min(part * per, count), end = std::min(first + per, count);
        workers.emplace_back([&work, part, first, end] { work(part, first, end); });
    }
}

// As many parts as the machine runs threads at once: for work a client waits for, which should have
// the whole machine, not a share of it.
inline size_t machineThreads() {
    return std::max<size_t>(std::thread::hardware_concurrency(), 1);
}

} // namespace peers
