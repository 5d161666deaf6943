# Writes a text file kept in the source as UTF-8 with LF line ends as Windows
# Notepad reads it without guessing: a UTF-8 byte order mark first, CR LF
# line ends. Run with cmake -P and:
#   SOURCE  the text as kept in the source tree
#   OUT     the Windows text file to write
file(READ ${SOURCE} text)
if(text MATCHES "\r")
  message(FATAL_ERROR "${SOURCE}: keep it with LF line ends alone (it has a CR)")
endif()
string(ASCII 239 187 191 bom)
if(text MATCHES "^${bom}")
  message(FATAL_ERROR "${SOURCE}: keep it without a byte order mark; the build adds one")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${bom}${text}")
