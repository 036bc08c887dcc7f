// The program's manifest, embedded by its resource script: no elevation, and the common
// controls of version 6.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

TEST(Manifest, IsEmbeddedAsTheProgramsOwn) {
    HRSRC resource =
        FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    ASSERT_NE(resource, nullptr) << "no manifest resource 1";
    HGLOBAL loaded = LoadResource(nullptr, resource);
    ASSERT_NE(loaded, nullptr);
    const std::string manifest(static_cast<const char*>(LockResource(loaded)),
                               SizeofResource(nullptr, resource));
    EXPECT_NE(manifest.find(R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)"),
              std::string::npos);
    EXPECT_NE(manifest.find(R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")"),
              std::string::npos);
}

}  // namespace
