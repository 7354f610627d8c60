# cmake -DSTYLE_LIST=<ColorStyle.plist> -DMAIN_URL=<url> -P set_main_url.cmake
# Sets the style list's "mainurl" (the account service's base URL) in place.
file(READ "${STYLE_LIST}" text)
set(pattern "(<key>mainurl</key>[ \t\r\n]*<string>)[^<]*(</string>)")
if(NOT text MATCHES "${pattern}")
  message(FATAL_ERROR "${STYLE_LIST} has no \"mainurl\" string")
endif()
string(REGEX REPLACE "${pattern}" "\\1${MAIN_URL}\\2" text "${text}")
file(WRITE "${STYLE_LIST}" "${text}")
