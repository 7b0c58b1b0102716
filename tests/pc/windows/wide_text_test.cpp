// File names whose full form reaches MAX_PATH given the prefix that lifts
// the limit.

#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "pc/windows/wide_text.hpp"

namespace {

using pc::windows::long_path;
using pc::windows::long_path_of;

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

// The full form decides, not the name as typed: a short relative name in a
// deep folder needs the prefix too.
TEST(WindowsLongPath, TheFullFormDecides) {
    struct Case {
        const char* name;
        std::wstring typed;
        std::wstring full;
        std::wstring opened;
    };
    // C:\ and the folder, then \f.txt: the full form's length is folder + 9.
    const std::wstring below(MAX_PATH - 10, L'd');
    const std::wstring at(MAX_PATH - 9, L'd');
    const Case cases[] = {
        {"short in a short folder", L"f.txt", L"C:\\" + below + L"\\f.txt", L"f.txt"},
        {"short in a deep folder", L"f.txt", L"C:\\" + at + L"\\f.txt",
         L"\\\\?\\C:\\" + at + L"\\f.txt"},
        {"drive-relative in a deep folder", L"C:f.txt", L"C:\\" + at + L"\\f.txt",
         L"\\\\?\\C:\\" + at + L"\\f.txt"},
        {"on a share", L"f.txt", L"\\\\server\\" + at + L"\\f.txt",
         L"\\\\?\\UNC\\server\\" + at + L"\\f.txt"},
        {"a device", L"\\\\.\\" + at, L"\\\\.\\" + at, L"\\\\.\\" + at},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(long_path_of(c.typed, c.full), c.opened) << c.name;
    }
}

} // namespace
