// File names past MAX_PATH given the prefix that lifts the limit.

#include <gtest/gtest.h>

#include <string>

#include "pc/windows/wide_text.hpp"

namespace {

using pc::windows::long_path;

TEST(WindowsLongPath, LongNamesGetThePrefixShortOnesStayAsTheyAre) {
    const std::wstring folder(250, L'd');
    EXPECT_EQ(long_path(L"C:\\short.txt"), L"C:\\short.txt");
    EXPECT_EQ(long_path(L"relative\\short.txt"), L"relative\\short.txt");
    // Made whole first: the prefix turns off the system's own tidying.
    EXPECT_EQ(long_path(L"C:/" + folder + L"/x/../file.txt"),
              L"\\\\?\\C:\\" + folder + L"\\file.txt");
    EXPECT_EQ(long_path(L"\\\\server\\share\\" + folder + L"\\file.txt"),
              L"\\\\?\\UNC\\server\\share\\" + folder + L"\\file.txt");
    const std::wstring prefixed = L"\\\\?\\C:\\" + folder + L"\\file.txt";
    EXPECT_EQ(long_path(prefixed), prefixed);
}

} // namespace
