// Loading a module costs the same whatever its header claims: a header of 65535 orders is not
// walked at load time (the library's search for subsongs took a second of it here, six on a busy
// machine, all black screen before the show started).
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <time.h>

#include "music/module.h"

namespace {

const std::string fixtures = HARDEN_FIXTURES, modules = TEST_MODULES;

// The processor time of this thread loading the module, in seconds: the least of three loads.
double loadSeconds(const std::string& path) {
    double least = 1e9;
    for (int k = 0; k < 3; k++) {
        timespec a, b;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
        const char* why = "";
        openmpt_module* m = loadModule(path.c_str(), &why);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
        EXPECT_NE(m, nullptr) << path << ": " << why;
        if (m) openmpt_module_destroy(m);
        least = std::min(least, double(b.tv_sec - a.tv_sec) + double(b.tv_nsec - a.tv_nsec) * 1e-9);
    }
    return least;
}

// The same module with an order table of 65535 entries against its own 16, side by side: walking the
// long one took 250 times the load of the short one, not walking it takes 3 (its file is larger).
// The bound sits between the two, far from both: processor time is steadier than wall-clock time,
// but caches shared with a busy machine's other work still move it by a few times.
TEST(moduleLoad, aHeaderOf65535OrdersIsNotWalkedWhileLoading) {
    double plain = loadSeconds(modules + "/fast.xm");
    double many = loadSeconds(fixtures + "/orders-65535.xm");
    EXPECT_LT(many, 30 * plain + 0.05) << many << " s against " << plain << " s";
}

}  // namespace
