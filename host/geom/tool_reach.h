// What tests need of the tools' reach beyond host/api_reach.h.
#pragma once
#include <cstddef>

namespace host {

// Has every question the reach puts to the kernel's distance fail, as on a face the kernel cannot measure.
void failReachKernel(bool fails);
// How many columns' answers are kept for the solids last made.
std::size_t reachAnswersKept();
// How many times the reach has asked the kernel's distance, since the process began.
std::size_t reachKernelAsks();

}  // namespace host
