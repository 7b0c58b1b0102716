#pragma once
// Text between the machine's UTF-8 and the system's wide characters.

#include <string>

namespace pc::windows {

// Wide text from UTF-8 bytes.
std::wstring wide_from_utf8(const std::string& text);
// UTF-8 bytes from zero-terminated wide text.
std::string utf8_from_wide(const wchar_t* text);
// A file name the system opens whatever its length: a name whose full
// form (made absolute) reaches MAX_PATH characters becomes that full form
// with the prefix \\?\ (or \\?\UNC\ for a share), which lifts the limit; a
// name whose full form is shorter, or one with a prefix already, stays as
// it is.
std::wstring long_path(const std::wstring& name);
// The same choice, given the full form the system made of the name.
std::wstring long_path_of(const std::wstring& name, const std::wstring& full);

} // namespace pc::windows
