# Outside libraries every subsystem may use.
set(QX_EXTERNAL_LIBS "")
find_package(Threads REQUIRED)
list(APPEND QX_EXTERNAL_LIBS Threads::Threads ${CMAKE_DL_LIBS})

# Windows and drawing: freeglut, Mesa GL and GLU.
set(OpenGL_GL_PREFERENCE LEGACY)
find_package(OpenGL REQUIRED)
find_package(GLUT REQUIRED)
find_package(X11 REQUIRED)
list(APPEND QX_EXTERNAL_LIBS OpenGL::GL OpenGL::GLU GLUT::GLUT X11::X11)
# The screen command's monitors come from XRandR (libxrandr-dev).
if(NOT X11_Xrandr_FOUND)
  message(FATAL_ERROR "libxrandr-dev not found: the screen list needs XRandR")
endif()
list(APPEND QX_EXTERNAL_LIBS X11::Xrandr)

find_package(PkgConfig REQUIRED)

# Libraries that only some commands need are opened by their soname on first use
# (core/platform/runtime_library.h): the program is built with their headers alone, so a run that
# does not use them does not load them and what they bring (start-up is a few milliseconds).
function(qx_headers_only name)
  add_library(${name} INTERFACE)
  target_include_directories(${name} INTERFACE ${${name}_INCLUDE_DIRS})
  target_compile_options(${name} INTERFACE ${${name}_CFLAGS_OTHER})
endfunction()

# The embedded Lua interpreter: Debian's Lua 5.4 (liblua5.4-dev), opened when the first Lua state
# is made (interop/lua_library.cpp).
pkg_check_modules(QX_LUA REQUIRED lua5.4)
qx_headers_only(QX_LUA)
list(APPEND QX_EXTERNAL_LIBS QX_LUA)

# Image files of the view: PNG, JPEG, LZW TIFF, GIF and JPEG 2000 encoders (export/image_encoders.cpp),
# each on first use.
pkg_check_modules(QX_IMAGE_CODECS REQUIRED libpng libjpeg libtiff-4 libopenjp2)
qx_headers_only(QX_IMAGE_CODECS)
find_package(GIF REQUIRED)
target_include_directories(QX_IMAGE_CODECS INTERFACE ${GIF_INCLUDE_DIRS})
list(APPEND QX_EXTERNAL_LIBS QX_IMAGE_CODECS)

# Notifications between instances travel on the D-Bus session bus through sd-bus (libsystemd-dev);
# without it the notify command reports that there is no notification centre.
# The bus is opened on first use.
pkg_check_modules(QX_SYSTEMD libsystemd)
if(QX_SYSTEMD_FOUND)
  qx_headers_only(QX_SYSTEMD)
  list(APPEND QX_EXTERNAL_LIBS QX_SYSTEMD)
  add_compile_definitions(QX_HAVE_SD_BUS)
else()
  message(WARNING "libsystemd-dev not found: notify has no session bus")
endif()

# Sound: OpenAL (openal-soft) for the spatial sources, FluidSynth as the MIDI synthesizer; both
# on first use (the synthesizer alone brought 50 libraries and 10 ms into every start).
pkg_check_modules(QX_SOUND REQUIRED openal fluidsynth)
qx_headers_only(QX_SOUND)
list(APPEND QX_EXTERNAL_LIBS QX_SOUND)
