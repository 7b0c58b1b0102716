// The program's arguments, in the PC's character set, and the names that
// files are opened by.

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

char** take_command_line(int argc, char** argv) {
    Dos& dos = machine().dos;
    const CodePage& page = code_page(machine().video.code_page);
    dos.arguments.clear();
    for (const std::string& given : host::arguments(argc, argv)) {
        dos.arguments.push_back({given, to_code_page(given, page)});
    }
    // Made once every argument is in place, so that no pointer moves.
    dos.argument_vector.assign(1, argc > 0 ? argv[0] : nullptr);
    for (Dos::Argument& argument : dos.arguments) {
        dos.argument_vector.push_back(argument.as_shown.data());
    }
    dos.argument_vector.push_back(nullptr);
    return dos.argument_vector.data();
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
