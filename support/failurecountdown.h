// Failing the nth allocation from now on purpose: once (transient) or that
// one and every later one (persistent). Safe from several threads.
#ifndef HEADLINE_SUPPORT_FAILURECOUNTDOWN_H
#define HEADLINE_SUPPORT_FAILURECOUNTDOWN_H

#include <atomic>

namespace headline::test {

class failurecountdown {
public:
    // Whether the allocation being made now is to fail.
    bool shouldfail() {
        long n = countdown_.load();
        while (n > 0) {
            if (countdown_.compare_exchange_weak(n, n - 1)) {
                if (n != 1) return false;
                if (persistent_.load()) countdown_.store(1);
                happened_.store(true);
                return true;
            }
        }
        return false;
    }

    // The `nth` allocation from now (1 = the next) fails; with `persistent`,
    // every later one too. 0 disarms.
    void arm(long nth, bool persistent) {
        persistent_.store(persistent);
        happened_.store(false);
        countdown_.store(nth > 0 ? nth : 0);
    }

    // Whether an armed failure has happened since arming.
    bool happened() const { return happened_.load(); }

private:
    std::atomic<long> countdown_{0};
    std::atomic<bool> persistent_{false};
    std::atomic<bool> happened_{false};
};

}  // namespace headline::test

#endif
