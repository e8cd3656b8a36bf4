# Outside libraries every subsystem may use.
set(QX_EXTERNAL_LIBS "")
find_package(Threads REQUIRED)
list(APPEND QX_EXTERNAL_LIBS Threads::Threads ${CMAKE_DL_LIBS})
