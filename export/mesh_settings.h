// The addresses the surface files name (the product's web address in STL headers and line OBJ
// comments, the JVX document type's location), kept in one place.
#pragma once

constexpr const char* kProductWebAddress = "https://quixoran.org/";
constexpr const char* kJvxDtdLocation = "http://www.javaview.de/rsrc/jvx.dtd";
