#include "Recognition/TextRecognitionOpenMp.h"

#include <dlfcn.h>
#include <vector>

namespace TextRecognition {
namespace {

thread_local bool openMpKept = false;

} // namespace

// The library runs parts of its network on OpenMP threads, which only slows it down when several
// recognitions run side by side. OMP_THREAD_LIMIT is read when libgomp loads, before main, so
// each recognition thread switches nested parallel regions off for itself instead.
void keepOpenMpToThisThread()
{
    if (openMpKept)
        return;
    openMpKept = true;
    using SetLevels = void (*)(int);
    if (auto set = reinterpret_cast<SetLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels")))
        set(0);
}

} // namespace TextRecognition

// The network opens parallel regions for each step of each line it reads, thousands a line. On a
// thread that keeps OpenMP to itself libgomp still makes a team of one for each and ends it with a
// system call; such a region is run here as that team would run it, its sections one after another.
// Other threads' regions go to libgomp. The library opens no sections outside a region of its own.
namespace {

template <typename F> F *libgomp(const char *name) { return reinterpret_cast<F *>(dlsym(RTLD_NEXT, name)); }

// The sections of the regions run here, innermost last: the next one's number and how many there are.
struct Sections {
    unsigned next = 1, count = 0;
};
thread_local std::vector<Sections> sectionsHere;

} // namespace

extern "C" void GOMP_parallel(void (*body)(void *), void *data, unsigned threads, unsigned flags)
{
    if (TextRecognition::openMpKept) {
        body(data);
        return;
    }
    static const auto parallel = libgomp<void(void (*)(void *), void *, unsigned, unsigned)>("GOMP_parallel");
    parallel(body, data, threads, flags);
}

extern "C" void GOMP_parallel_sections(void (*body)(void *), void *data, unsigned threads, unsigned count,
                                       unsigned flags)
{
    if (TextRecognition::openMpKept) {
        sectionsHere.push_back({1, count});
        body(data);
        sectionsHere.pop_back();
        return;
    }
    static const auto parallel =
        libgomp<void(void (*)(void *), void *, unsigned, unsigned, unsigned)>("GOMP_parallel_sections");
    parallel(body, data, threads, count, flags);
}

extern "C" unsigned GOMP_sections_next()
{
    if (!sectionsHere.empty()) {
        Sections &here = sectionsHere.back();
        return here.next <= here.count ? here.next++ : 0;
    }
    static const auto next = libgomp<unsigned()>("GOMP_sections_next");
    return next();
}

extern "C" void GOMP_sections_end_nowait()
{
    if (!sectionsHere.empty())
        return;
    static const auto end = libgomp<void()>("GOMP_sections_end_nowait");
    end();
}
