# The system libraries behind the SDK's libraries, as imported targets under
# one name each. The build includes this file, and so does the installed
# package configuration (VelmoraSDKConfig.cmake): the exported static
# libraries name these targets among their links, so a game's project makes
# them again under the same names.
#
# VELMORA_SDK_DEPENDENCY_MODE is REQUIRED in the build; the package
# configuration sets it to QUIET and reports what is missing itself.
if(NOT DEFINED VELMORA_SDK_DEPENDENCY_MODE)
  set(VELMORA_SDK_DEPENDENCY_MODE REQUIRED)
endif()
set(VELMORA_SDK_MISSING_DEPENDENCIES "")

# velmora_sdk_dependency(<prefix> <pkg-config modules...>) makes PkgConfig::<prefix>.
macro(velmora_sdk_dependency prefix)
  if(NOT TARGET PkgConfig::${prefix})
    pkg_check_modules(${prefix} ${VELMORA_SDK_DEPENDENCY_MODE} IMPORTED_TARGET GLOBAL ${ARGN})
    if(NOT ${prefix}_FOUND)
      list(APPEND VELMORA_SDK_MISSING_DEPENDENCIES ${ARGN})
    endif()
  endif()
endmacro()

# platform_foundation: property lists, HTTP, locale and text (ICU also gives
# platform_ui the bidirectional class of characters).
velmora_sdk_dependency(PLIST libplist-2.0)
velmora_sdk_dependency(CURL libcurl)
velmora_sdk_dependency(ICU icu-uc icu-i18n)
# platform_crypto and platform_security.
velmora_sdk_dependency(LIBCRYPTO libcrypto)
velmora_sdk_dependency(LIBSECRET libsecret-1)
# platform_ui: text measurement (also platform_render's drawing) and images.
velmora_sdk_dependency(PANGOCAIRO pangocairo cairo)
velmora_sdk_dependency(STB stb)
# platform_web_webkit: the WebKitGTK engine.
velmora_sdk_dependency(WEBKIT_GTK webkit2gtk-4.1)
