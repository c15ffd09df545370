// Linked into every benchmark: a build without optimisation (no
// CMAKE_BUILD_TYPE compiles at -O0) runs sorting and text building several
// times slower than the program its users get, so its figures say nothing
// about the goals. Such a build says so before anything else.
#include <cstdio>

namespace {

#ifndef __OPTIMIZE__
struct TUnoptimisedWarning {
    TUnoptimisedWarning() {
        std::fprintf(stderr,
                     "warning: this benchmark was built without optimisation; its figures are not the program's. "
                     "Build it in a folder of its own configured with -DCMAKE_BUILD_TYPE=Release "
                     "-DQARN_BUILD_BENCH=ON.\n");
    }
} unoptimisedWarning;
#endif

}  // namespace
