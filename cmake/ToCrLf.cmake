# Copies a text file with every line ending in CR LF, as Windows editors
# expect: cmake -DIN=file -DOUT=file -P ToCrLf.cmake
file(READ ${IN} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
