# Writes the files INPUTS as C++ byte arrays named SYMBOLS (namespace solmere::embedded, each with a
# ...Size) into one source OUTPUT, so that whatever pulls one array in carries the others along.
# Run with cmake -P at build time, so the arrays follow the files they were made from.
string(REPLACE "|" ";" inputs "${INPUTS}")
string(REPLACE "|" ";" symbols "${SYMBOLS}")
set(text "// Made by cmake/EmbedFile.cmake; do not edit.\n#include <cstddef>\nnamespace solmere::embedded\n{\n")
foreach(input symbol IN ZIP_LISTS inputs symbols)
    file(READ "${input}" bytes HEX)
    string(LENGTH "${bytes}" hexLength)
    math(EXPR size "${hexLength} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
    string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
    string(APPEND text "// ${input}\nextern const unsigned char ${symbol}[];\nextern const std::size_t ${symbol}Size;\n"
                       "const unsigned char ${symbol}[] = {\n${bytes}\n};\nconst std::size_t ${symbol}Size = ${size};\n")
endforeach()
string(APPEND text "}\n")
file(WRITE "${OUTPUT}.tmp" "${text}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
