// Files for tests: written from bytes, removed when the fixture goes.
#ifndef HEADLINE_TESTS_FIXTURE_H
#define HEADLINE_TESTS_FIXTURE_H

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace headline::test {

// A file in the current folder (relative paths work natively and under
// Wine), which the test programs share: a name of its own carries the
// process's id, as programs run side by side.
class listfixture {
public:
    explicit listfixture(std::string_view content, std::string name = {}) : name_(std::move(name)) {
        static std::atomic<int> serial{0};
        if (name_.empty()) name_ = "list-fixture-" + std::to_string(processid()) + "-" + std::to_string(serial++) + ".txt";
        std::ofstream(name_, std::ios::binary | std::ios::trunc).write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    ~listfixture() { std::remove(name_.c_str()); }
    listfixture(const listfixture&) = delete;
    listfixture& operator=(const listfixture&) = delete;
    const std::string& path() const { return name_; }

private:
#ifdef _WIN32
    static int processid() { return _getpid(); }
#else
    static int processid() { return static_cast<int>(getpid()); }
#endif

    std::string name_;
};

// The headline line for two fields: U+25A0, first, U+3067, third,
// U+304C U+66F4 U+65B0, CR LF, in Shift_JIS.
inline std::string headlineline(std::string_view first, std::string_view third) {
    return "\x81\xA1" + std::string(first) + "\x82\xC5" + std::string(third) + "\x82\xAA\x8D\x58\x90\x56\r\n";
}

// Names table cases by their `name` member.
struct casename {
    template <typename T>
    std::string operator()(const testing::TestParamInfo<T>& info) const {
        return info.param.name;
    }
};

}  // namespace headline::test

#endif
