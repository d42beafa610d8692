// The version information of the DLL, read as Windows' file properties read
// it. The version is the project's (HEADLINE_VERSION, from CMakeLists.txt).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pluginmain.h"

namespace headline {
namespace {

class versioninfo : public testing::Test {
protected:
    void SetUp() override {
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeA(test::pluginpath.c_str(), &ignored);
        ASSERT_NE(size, 0u) << "no version information in " << test::pluginpath;
        data.resize(size);
        ASSERT_TRUE(GetFileVersionInfoA(test::pluginpath.c_str(), 0, size, data.data()));
    }

    // A string of the US English, Unicode table; empty when missing.
    std::string text(const char* name) {
        void* value = nullptr;
        UINT length = 0;
        const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
        if (!VerQueryValueA(data.data(), key.c_str(), &value, &length) || length == 0) return std::string();
        return std::string(static_cast<const char*>(value));
    }

    std::vector<char> data;
};

TEST_F(versioninfo, fixedpartholdstheprojectversion) {
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(data.data(), "\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    const std::string version = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
                                std::to_string(LOWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(version, HEADLINE_VERSION ".0");
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
}

TEST_F(versioninfo, stringsnamethedll) {
    EXPECT_EQ(text("FileVersion"), HEADLINE_VERSION ".0");
    EXPECT_EQ(text("ProductVersion"), HEADLINE_VERSION ".0");
    EXPECT_EQ(text("OriginalFilename"), "headline.dll");
    EXPECT_EQ(text("InternalName"), "headline");
    EXPECT_EQ(text("ProductName"), "headline");
    EXPECT_NE(text("FileDescription"), "");
}

}  // namespace
}  // namespace headline
