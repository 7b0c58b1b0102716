// The program's arguments, in the PC's character set, and the names that
// files are opened by.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "pc/code_page.hpp"
#include "pc/cp437.hpp"
#include "pc/dos.hpp"
#include "pc/host.hpp"
#include "pc/machine.hpp"

namespace pc::dos {

namespace {

// The argument in the display's code page: never longer than its UTF-8 form.
std::string to_code_page(std::string_view given, const CodePage& page) {
    std::string shown;
    while (!given.empty()) {
        const Utf8Character character = utf8_decode(given);
        std::optional<std::uint8_t> byte;
        if (character.valid && character.complete) {
            byte = code_page_character(page, character.code_point);
        }
        shown.push_back(byte && *byte != 0 ? static_cast<char>(*byte) : stand_in_glyph);
        given.remove_prefix(character.length);
    }
    return shown;
}

} // namespace

void take_command_line(int argc, char** argv) {
    auto& arguments = machine().dos.arguments;
    const CodePage& page = code_page(machine().video.code_page);
    arguments.clear();
    const std::vector<std::string> given = host::arguments(argc, argv);
    for (std::size_t i = 0; i < given.size(); ++i) {
        Dos::Argument argument{given[i], to_code_page(given[i], page)};
        // The program's copy takes the shown form, as far as its room goes.
        char* const own = argv[i + 1];
        argument.as_shown.resize(std::min(argument.as_shown.size(), std::strlen(own)));
        std::memcpy(own, argument.as_shown.c_str(), argument.as_shown.size() + 1);
        arguments.push_back(std::move(argument));
    }
}

// The name to open on the host: an argument opens by the bytes it was given
// as; any other name is in the display's code page and goes out as UTF-8.
std::string host_file_name(const char* name) {
    for (const Dos::Argument& argument : machine().dos.arguments) {
        if (argument.as_shown == name) {
            return argument.as_given;
        }
    }
    const CodePage& page = code_page(machine().video.code_page);
    std::string utf8;
    for (const char* p = name; *p != '\0'; ++p) {
        const auto byte = static_cast<std::uint8_t>(*p);
        char bytes[4];
        utf8.append(bytes,
                    byte < 0x80 ? (bytes[0] = *p, 1) : utf8_encode(page.glyphs[byte], bytes));
    }
    return utf8;
}

} // namespace pc::dos
