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

# The embedded Lua interpreter: Debian's Lua 5.4 (liblua5.4-dev).
find_package(PkgConfig REQUIRED)
pkg_check_modules(QX_LUA REQUIRED IMPORTED_TARGET lua5.4)
list(APPEND QX_EXTERNAL_LIBS PkgConfig::QX_LUA)

# Image files of the view: PNG, JPEG, LZW TIFF, GIF and JPEG 2000 encoders (export/image_encoders.cpp).
pkg_check_modules(QX_IMAGE_CODECS REQUIRED IMPORTED_TARGET libpng libjpeg libtiff-4 libopenjp2)
find_package(GIF REQUIRED)
list(APPEND QX_EXTERNAL_LIBS PkgConfig::QX_IMAGE_CODECS GIF::GIF)

# Notifications between instances travel on the D-Bus session bus through sd-bus (libsystemd-dev);
# without it the notify command reports that there is no notification centre.
pkg_check_modules(QX_SYSTEMD IMPORTED_TARGET libsystemd)
if(QX_SYSTEMD_FOUND)
  list(APPEND QX_EXTERNAL_LIBS PkgConfig::QX_SYSTEMD)
  add_compile_definitions(QX_HAVE_SD_BUS)
else()
  message(WARNING "libsystemd-dev not found: notify has no session bus")
endif()

# Sound: OpenAL (openal-soft) for the spatial sources, FluidSynth as the MIDI synthesizer.
pkg_check_modules(QX_SOUND REQUIRED IMPORTED_TARGET openal fluidsynth)
list(APPEND QX_EXTERNAL_LIBS PkgConfig::QX_SOUND)
