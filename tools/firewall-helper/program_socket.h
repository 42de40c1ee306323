#pragma once

#include <string>

// Empty when the helper's standard input and output are both its end of one
// Unix stream socket pair whose other end the process that started it made;
// else what is wrong. A socket pair is what keeps other processes out: a
// pipe's end can be opened again through /proc/<pid>/fd by any process of the
// program's user, a socket's cannot, and the kernel tells who made the pair.
std::string programSocketProblem();
