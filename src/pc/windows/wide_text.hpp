#pragma once
// Text between the machine's UTF-8 and the system's wide characters.

#include <string>

namespace pc::windows {

// Wide text from UTF-8 bytes.
std::wstring wide_from_utf8(const std::string& text);
// UTF-8 bytes from zero-terminated wide text.
std::string utf8_from_wide(const wchar_t* text);
// A file name the system opens whatever its length: a name of MAX_PATH
// characters or more made absolute and given the prefix \\?\ (or
// \\?\UNC\ for a share), which lifts the limit; a shorter name, or one that has a
// prefix already, as it is.
std::wstring long_path(const std::wstring& name);

} // namespace pc::windows
