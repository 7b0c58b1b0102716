#pragma once
// What the code page 866 sample shows under code pages 866 and 437, row by
// row, for every emulator that judges the screen. The sample is opened as
// "пример.txt" from its own directory, on an 80 x 25 terminal.

#include <string_view>
#include <vector>

namespace glancer_e2e {

// One row as the terminal shows it.
struct ExpectedRow {
    int row;               // terminal row, 0-based
    std::string_view text; // from column 1, in UTF-8, trailing blanks left off
};

// The sample as checked in, and the name it is opened by.
inline constexpr const char* sample_866_path = GLANCER_SOURCE_DIR "/examples/sample-866.txt";
inline constexpr const char* sample_866_name = "пример.txt";

// The box with its Cyrillic title, and the marked lines.
inline const std::vector<ExpectedRow> sample_866_under_866 = {
    {0, " Line:  1         Col: 0          File: пример.TXT"},
    {1, " ╔════════════════════════════════════════════════════════════════════════════╗"},
    {2, " ║                                                                            ║"},
    {3, " ║               ПРОСМОТР ТЕКСТОВ DOS  ·  КОДОВАЯ СТРАНИЦА 866                ║"},
    {4, " ║                                                                            ║"},
    {5, " ╚════════════════════════════════════════════════════════════════════════════╝"},
    {12, "  ► Строка с меткой справа: в ней байт 0x10, и она выделена цветом."},
    {13, "    Обычная строка между двумя отмеченными."},
    {14, "  ◄ Строка с меткой слева: байт 0x11 тоже выделяет строку."},
};

// The same bytes in code page 437: the same box and marks, other letters,
// and a name whose Cyrillic letters the page lacks.
inline const std::vector<ExpectedRow> sample_866_under_437 = {
    {0, " Line:  1         Col: 0          File: ■■■■■■.TXT"},
    {1, " ╔════════════════════════════════════════════════════════════════════════════╗"},
    {2, " ║                                                                            ║"},
    {3, " ║               ÅÉÄæîÄÆÉ ÆàèæÆÄé DOS  ·  èÄäÄéÇƒ æÆÉÇìêûÇ 866                ║"},
    {4, " ║                                                                            ║"},
    {5, " ╚════════════════════════════════════════════════════════════════════════════╝"},
    {12, "  ► æΓα«¬á ß ¼ÑΓ¬«⌐ ß»αáóá: ó ¡Ñ⌐ íá⌐Γ 0x10, ¿ «¡á óδñÑ½Ñ¡á µóÑΓ«¼."},
    {13, "    Äíδτ¡á∩ ßΓα«¬á ¼Ñªñπ ñóπ¼∩ «Γ¼ÑτÑ¡¡δ¼¿."},
    {14, "  ◄ æΓα«¬á ß ¼ÑΓ¬«⌐ ß½Ñóá: íá⌐Γ 0x11 Γ«ªÑ óδñÑ½∩ÑΓ ßΓα«¬π."},
};

// The marked lines (drawn in the mark colours) and a plain one between.
inline constexpr int sample_866_right_mark_row = 12;
inline constexpr int sample_866_plain_row = 13;
inline constexpr int sample_866_left_mark_row = 14;

} // namespace glancer_e2e
