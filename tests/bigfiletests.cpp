// A 3 GiB list, more than a 32-bit process can hold, fails at once and
// leaves nothing allocated. The file is sparse: creating it writes nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "convertlist.h"
#include "countingnew.h"
#include "loadedlist.h"

namespace headline {
namespace {

TEST(bigfile, threegibfailsquickly) {
    constexpr std::uintmax_t size = std::uintmax_t{3} << 30;
    const std::filesystem::path path = "big-list-3gib.txt";
    std::ofstream(path, std::ios::binary | std::ios::trunc).close();
    std::filesystem::resize_file(path, size);
    ASSERT_EQ(std::filesystem::file_size(path), size);

    const long before = test::liveallocations();
    const auto start = std::chrono::steady_clock::now();
    const bool converted = convertlist(test::pathtext(path.string()), leadbytes932()).has_value();
    const auto took = std::chrono::steady_clock::now() - start;
    std::filesystem::remove(path);

    EXPECT_FALSE(converted);
    EXPECT_EQ(test::liveallocations(), before);
    // Reading 3 GiB would take far longer than this.
    EXPECT_LT(took, std::chrono::seconds(5));
}

}  // namespace
}  // namespace headline
