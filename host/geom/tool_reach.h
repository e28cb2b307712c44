// What tests need of the tools' reach beyond host/api_reach.h.
#pragma once

namespace host {

// Has every question the reach puts to the kernel's distance fail, as on a face the kernel cannot measure.
void failReachKernel(bool fails);

}  // namespace host
