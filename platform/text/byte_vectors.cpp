/*
 * Keeps the process-wide setting that AllowVectorWalks stores, and checks it together with the
 * processor's features before the 32- and 64-byte walks run.
 */
#include "text/byte_vectors.h"

#include "text/text_mapping.h"

#include <atomic>

namespace {

std::atomic<VectorWalks> allowed = VectorWalks::All;

} // namespace

void AllowVectorWalks(VectorWalks walks) {
    allowed.store(walks, std::memory_order_relaxed);
}

#if defined(__x86_64__)
bool byte_vectors::Usable() {
    return allowed.load(std::memory_order_relaxed) != VectorWalks::None &&
           __builtin_cpu_supports("avx2");
}

bool byte_vectors::FormLookupsUsable() {
    // Any setting other than All and None leaves only the AVX2 walk allowed.
    return allowed.load(std::memory_order_relaxed) == VectorWalks::All && Usable() &&
           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("avx512f") &&
           __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2");
}
#endif
