// The one source of the targets that hold the precompiled headers
// (cmake/Brindle.cmake): compiling it makes the header.
