#pragma once

#include <cstddef>
#include <deque>

namespace peers {

// The requests a server received, for the tests that ask what came: only the newest `Most`, so that
// a server left running for days keeps no more than that, and none once told to keep none, as the
// servers the application runs are.
template <class Request> class RequestLog {
public:
    static constexpr size_t Most = 4096;

    void add(const Request &request) {
        if (!keeping_)
            return;
        if (kept_.size() == Most)
            kept_.pop_front();
        kept_.push_back(request);
    }
    void keepNone() {
        keeping_ = false;
        kept_.clear();
    }
    void clear() { kept_.clear(); }
    const std::deque<Request> &kept() const { return kept_; }

private:
    std::deque<Request> kept_;
    bool keeping_ = true;
};

} // namespace peers
