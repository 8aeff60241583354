#pragma once
// Whether a downloaded program may be run: its Authenticode signature must hold and name the
// publisher expected.
#include <string>

#include "result.h"

namespace tessaly::shell {

// The error when `file` carries no valid Authenticode signature, or one of a publisher other
// than `publisher` (the signing certificate's simple display name, e.g. "Microsoft Corporation").
MaybeError checkSignedBy(const std::wstring& file, const std::wstring& publisher);

}  // namespace tessaly::shell
