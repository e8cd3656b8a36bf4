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
