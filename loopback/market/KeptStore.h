#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace peers {

// Values the market makes once and hands out again (a share's model day, its range, a day's summary),
// shared by every thread of the process. The store is split into stripes by the key's hash, each
// behind a lock of its own, so that the model's passes over the whole market on several threads
// rarely wait for one another; a stripe starts over when it holds its share of `most`, so that the
// store never holds more. A value is
// made outside any lock: two threads asking for the same new key may both make it, and the first
// one kept is handed out.
template <class Key, class Value, class Hash = std::hash<Key>> class KeptStore {
public:
    explicit KeptStore(size_t most = std::numeric_limits<size_t>::max())
        : perStripe_(std::max<size_t>(most / Stripes, 1)) {}

    template <class Make> Value get(const Key &key, const Make &make) {
        Stripe &stripe = stripes_[stripeOf(key)];
        {
            std::lock_guard lock(stripe.mutex);
            auto found = stripe.values.find(key);
            if (found != stripe.values.end())
                return found->second;
        }
        Value made = make();
        std::lock_guard lock(stripe.mutex);
        if (stripe.values.size() >= perStripe_)
            stripe.values.clear();
        return stripe.values.emplace(key, std::move(made)).first->second;
    }

    // The values kept, over every stripe.
    size_t size() {
        size_t count = 0;
        for (Stripe &stripe : stripes_) {
            std::lock_guard lock(stripe.mutex);
            count += stripe.values.size();
        }
        return count;
    }

private:
    static constexpr size_t Stripes = 16;
    struct Stripe {
        std::mutex mutex;
        std::unordered_map<Key, Value, Hash> values;
    };
    // The hash's high bits after a multiply, so that hashes alike in their low bits spread too.
    static size_t stripeOf(const Key &key) {
        return size_t((uint64_t(Hash()(key)) * 0x9E3779B97F4A7C15ull) >> 32) % Stripes;
    }

    size_t perStripe_;
    std::array<Stripe, Stripes> stripes_;
};

} // namespace peers
