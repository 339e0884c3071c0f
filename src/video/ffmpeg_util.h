// Small helpers shared by the parts that call FFmpeg's libraries.
#pragma once

#include <string>

namespace qv {

// FFmpeg's own messages (a damaged frame skipped, timestamps it mends, the encoders'
// banners) would land on the builder's standard error in the middle of its progress;
// failures are told through exceptions instead. Idempotent.
void QuietFfmpeg();

// FFmpeg's words for an error code.
std::string AvErrorText(int code);

}  // namespace qv
